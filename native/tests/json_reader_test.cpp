#include "util/json_reader.h"

#include <gtest/gtest.h>

#include "windows_tools/json_list.h"
#include "windows_tools/network_adapter.h"

namespace qb {
namespace {

// `levels` arrays, one inside the next, around `inner`.
std::string nested(size_t levels, const std::string& inner = "") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(JsonReader, NestingUpToTheLimitIsReadAndDeeperIsLeftOut) {
  const JsonReading at_limit = read_json(nested(kMaxJsonDepth, "1"));
  EXPECT_TRUE(at_limit.error.empty());
  EXPECT_FALSE(at_limit.too_deep);
  EXPECT_EQ(at_limit.value.dump(), nested(kMaxJsonDepth, "1"));

  // One level more: the innermost array is not built, and the caller knows.
  const JsonReading deeper = read_json(R"({"id":7,"args":)" + nested(kMaxJsonDepth, "2") + "}");
  EXPECT_TRUE(deeper.error.empty());
  EXPECT_TRUE(deeper.too_deep);
  EXPECT_EQ(deeper.value["id"], 7);
  EXPECT_EQ(parse_json(nested(kMaxJsonDepth + 1)).error_text(), "JSON nested deeper than 512 levels");

  // Brackets inside strings are text, not nesting; objects count like arrays.
  EXPECT_TRUE(parse_json(R"({"a":")" + std::string(5000, '[') + R"("})").ok());
  std::string objects;
  for (size_t i = 0; i <= kMaxJsonDepth; ++i) objects += R"({"k":)";
  objects += "0" + std::string(kMaxJsonDepth + 1, '}');
  EXPECT_TRUE(read_json(objects).too_deep);
}

// A text nested far beyond any stack (the size of a hostile request body)
// is read to its end without recursion; a fault after the deep part is
// still found.
TEST(JsonReader, AHugelyNestedTextNeitherCrashesNorHidesAFault) {
  const std::string deep = nested(400000);
  const JsonReading reading = read_json(deep);
  EXPECT_TRUE(reading.error.empty());
  EXPECT_TRUE(reading.too_deep);

  const JsonReading broken = read_json(nested(400000) + "]");
  EXPECT_FALSE(broken.error.empty());
  EXPECT_TRUE(broken.value.is_discarded());

  // The readers of tools' output refuse it as they refuse any bad output.
  EXPECT_TRUE(parse_json_list(deep).empty());
  auto adapter = read_network_adapter_output(deep);
  ASSERT_FALSE(adapter.ok());
  EXPECT_EQ(adapter.error_text(), "JSON nested deeper than 512 levels");
}

TEST(JsonReader, ReadsWhatTheJsonReaderReads) {
  const char* texts[] = {
      R"({"b":[1,-2,3.5,"x",null,true,{}],"a":{"c":[]}})", "  42 ", R"("\u00e9")", "[]", "{}", "null",
      "\xEF\xBB\xBF[1]",
  };
  for (const char* text : texts) {
    auto read = parse_json(text);
    ASSERT_TRUE(read.ok()) << text << ": " << read.error_text();
    EXPECT_EQ(*read, json::parse(text)) << text;
  }
  for (const char* bad : {"", "[1,]", "{\"a\"}", "[1] 2", "nul"}) {
    auto read = parse_json(bad);
    ASSERT_FALSE(read.ok()) << bad;
    EXPECT_NE(read.error_text().find("parse error"), std::string::npos) << read.error_text();
  }
}

// A pretty-printed text (as the simulated machine's files are written) is
// read without its blanks: it must read as the same value, stay refused
// where blanks were all that parted two tokens, and tell a fault at its
// byte in the text as written.
TEST(JsonReader, BlanksChangeNeitherTheValueNorTheFault) {
  const json doc = json::parse(R"({"keys":{"Game Bar":{"values":[{"name":"a \" b","type":4,"hex":"0x1"}]}},)"
                               R"("n":[1,-2.5e3,true,null,"  spaced  \\"],"e":{}})");
  for (const int indent : {1, 2, 4}) {
    const std::string pretty = "\r\n " + doc.dump(indent) + " \t\n";
    const JsonReading reading = read_json(pretty);
    ASSERT_TRUE(reading.error.empty()) << reading.error;
    EXPECT_EQ(reading.value, doc) << indent;
  }
  struct Case {
    std::string text;
    size_t byte;
  };
  const Case bad[] = {
      {"[\n  1   2\n]", 9},          // two numbers
      {"[\n  tr    ue\n]", 7},        // one word parted
      {"{\n  \"a\"   \"b\"\n}", 13},  // two texts where a colon belongs
      {"{\n  \"a\":     1,\n\n\n}", 19},  // a comma before the end
  };
  for (const auto& c : bad) {
    const JsonReading reading = read_json(c.text);
    EXPECT_FALSE(reading.error.empty()) << c.text;
    EXPECT_EQ(reading.error_byte, c.byte) << c.text << ": " << reading.error;
    EXPECT_EQ(reading.error, read_json(c.text + std::string(200, ' ')).error) << c.text;
  }
}

// Only white space may follow the value. The reader on its own stops at a
// NUL byte as if the text ended there, so a file or a request body with a
// NUL and anything after it passed as the value before it.
TEST(JsonReader, NothingButWhiteSpaceMayFollowTheValue) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    size_t byte;
  };
  const Case cases[] = {
      {"{\"a\":1}\0garbage"s, 8},
      {"[1] \0"s, 5},
      {"{}\n\0\0"s, 4},
      {"{} x"s, 4},
      {"{}}"s, 3},
  };
  for (const auto& c : cases) {
    const JsonReading reading = read_json(c.text);
    EXPECT_FALSE(reading.error.empty()) << c.text;
    EXPECT_TRUE(reading.value.is_discarded()) << c.text;
    EXPECT_EQ(reading.error_byte, c.byte) << reading.error;
    EXPECT_FALSE(parse_json(c.text).ok()) << c.text;
  }
  EXPECT_NE(read_json("[1]\0x"s).error.find("unexpected NUL byte"), std::string::npos);
  // Inside a string a NUL is refused as the control character it is.
  EXPECT_EQ(read_json("[\"a\0b\"]"s).error_byte, 4u);
}

// A text cut short or holding a byte that is not UTF-8 keeps the reader's
// own reason and where it stopped.
TEST(JsonReader, AFaultSaysWhyAndAtWhichByte) {
  struct Case {
    std::string text;
    size_t byte;
    std::string reason;
  };
  const Case cases[] = {
      {R"({"plans": [1, 2)", 15, "unexpected end of input"},
      {"{\"a\": \"x\xFFy\"}", 9, "ill-formed UTF-8 byte"},
  };
  for (const auto& c : cases) {
    const JsonReading reading = read_json(c.text);
    EXPECT_EQ(reading.error_byte, c.byte) << reading.error;
    EXPECT_NE(reading.error.find(c.reason), std::string::npos) << reading.error;
  }
}

}  // namespace
}  // namespace qb
