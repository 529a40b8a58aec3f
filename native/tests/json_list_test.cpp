#include "windows_tools/json_list.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

struct ListCase {
  const char* input;
  const char* expected;  // the list as JSON text
};

TEST(ParseJsonList, ReadsPowerShellOutput) {
  const ListCase cases[] = {
      {"", "[]"},
      {" \r\n\t ", "[]"},
      {"\xC2\xA0\xE3\x80\x80", "[]"},  // Unicode white space only
      {"not json", "[]"},
      {"[1,2] trailing", "[]"},
      {"[1,2][3]", "[]"},
      {"{\"a\":1", "[]"},
      {" [ 1 , 2 ] ", "[1,2]"},
      {"[]", "[]"},
      {"{\"Name\":\"Spooler\",\"State\":\"Running\"}", "[{\"Name\":\"Spooler\",\"State\":\"Running\"}]"},
      {"null", "[null]"},
      {"\"text\"", "[\"text\"]"},
      {"42\r\n", "[42]"},
      {"true", "[true]"},
      {"[[1],{\"b\":[]}]", "[[1],{\"b\":[]}]"},
      {"\xEF\xBB\xBF[1]", "[]"},  // a byte-order mark is not white space
      {"\xC2\xA0[7]\xE2\x80\xA8", "[7]"},
      {"[\"\xFF\"]", "[]"},  // invalid UTF-8 inside a string
  };
  for (const auto& c : cases) {
    const auto list = parse_json_list(c.input);
    EXPECT_EQ(json(list).dump(), c.expected) << "input: " << c.input;
  }
}

}  // namespace
}  // namespace qb
