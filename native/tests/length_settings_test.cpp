#include "ai/tokenizer/length_settings.h"

#include <gtest/gtest.h>

#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;

TEST(TokenizerLengthSettings, TruncationKeepsRoomForSpecialTokensAndPaddingFills) {
  json d = ascii_tokenizer();
  d["added_tokens"] = json::array({added_token(1000, "<s>", true, false)});
  d["post_processor"] = {{"type", "TemplateProcessing"},
                         {"single", {{{"SpecialToken", {{"id", "<s>"}, {"type_id", 0}}}},
                                     {{"Sequence", {{"id", "A"}, {"type_id", 0}}}}}},
                         {"special_tokens", {{"<s>", {{"id", "<s>"}, {"ids", {1000}}, {"tokens", {"<s>"}}}}}}};
  const json right = {{"direction", "Right"}, {"max_length", 4}, {"strategy", "LongestFirst"}, {"stride", 0}};
  json left = right;
  left["direction"] = "Left";
  const json fixed = {{"strategy", {{"Fixed", 6}}}, {"direction", "Right"}, {"pad_to_multiple_of", nullptr},
                      {"pad_id", 7}, {"pad_type_id", 0}, {"pad_token", "[PAD]"}};
  json fixed_left = fixed;
  fixed_left["direction"] = "Left";
  const json multiple = {{"strategy", "BatchLongest"}, {"direction", "Right"}, {"pad_to_multiple_of", 4}, {"pad_id", 7}};
  const struct {
    json truncation;
    json padding;
    bool add_special;
    Ids expected;
  } cases[] = {
      {right, nullptr, true, {1000, 'a', 'b', 'c'}},
      {right, nullptr, false, {'a', 'b', 'c', 'd'}},
      {left, nullptr, true, {1000, 'd', 'e', 'f'}},
      {nullptr, fixed, false, {'a', 'b', 'c', 'd', 'e', 'f'}},
      {right, fixed, true, {1000, 'a', 'b', 'c', 7, 7}},
      {right, fixed_left, true, {7, 7, 1000, 'a', 'b', 'c'}},
      {nullptr, multiple, true, {1000, 'a', 'b', 'c', 'd', 'e', 'f', 7}},
  };
  for (const auto& c : cases) {
    d["truncation"] = c.truncation;
    d["padding"] = c.padding;
    EXPECT_EQ(encode(build(d), "abcdef", c.add_special), c.expected) << c.truncation.dump() << c.padding.dump();
  }
}
