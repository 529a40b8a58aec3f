/*
 * Checks that a TemplateProcessing post-processor wraps the encoded text in its special tokens
 * only when special tokens are asked for. It also checks that nesting the same template in a
 * Sequence behind a ByteLevel step leaves the ids unchanged.
 */
#include "ai/tokenizer/post_processor.h"

#include <gtest/gtest.h>

#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;

TEST(TokenizerPostProcessor, TemplateAddsSpecialTokensOnlyWhenAsked) {
  json d = ascii_tokenizer();
  d["added_tokens"] = {added_token(1000, "<s>", true, false), added_token(1001, "</s>", true, false)};
  d["post_processor"] = {
      {"type", "TemplateProcessing"},
      {"single", {{{"SpecialToken", {{"id", "<s>"}, {"type_id", 0}}}}, {{"Sequence", {{"id", "A"}, {"type_id", 0}}}},
                  {{"SpecialToken", {{"id", "</s>"}, {"type_id", 0}}}}}},
      {"pair", {{{"Sequence", {{"id", "A"}, {"type_id", 0}}}}, {{"Sequence", {{"id", "B"}, {"type_id", 1}}}}}},
      {"special_tokens",
       {{"<s>", {{"id", "<s>"}, {"ids", {1000}}, {"tokens", {"<s>"}}}},
        {"</s>", {{"id", "</s>"}, {"ids", {1001, 1002}}, {"tokens", {"</s>", "x"}}}}}}};
  const auto tokenizer = build(d);
  // The </s> entry maps to two ids, so both 1001 and 1002 follow the text, while the letters
  // encode as their own character codes.
  EXPECT_EQ(encode(tokenizer, "hi", true), (Ids{1000, 'h', 'i', 1001, 1002}));
  EXPECT_EQ(encode(tokenizer, "hi", false), (Ids{'h', 'i'}));
  // Empty text still gets the template's special tokens, with nothing between them.
  EXPECT_EQ(encode(tokenizer, "", true), (Ids{1000, 1001, 1002}));

  // Reuses the template built above as the second processor of a Sequence, after a ByteLevel step.
  d["post_processor"] = {{"type", "Sequence"}, {"processors", {{{"type", "ByteLevel"}}, d["post_processor"]}}};
  EXPECT_EQ(encode(build(d), "hi", true), (Ids{1000, 'h', 'i', 1001, 1002}));
}
