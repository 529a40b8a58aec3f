#include "ai/tokenizer/added_tokens.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;

TEST(TokenizerAddedTokens, CutBeforeNormalisationUnlessMarkedNormalized) {
  json d = ascii_tokenizer();
  // The normaliser turns every "x" into "e", so a raw "<x>" only survives as
  // a token when it is cut out first, and the normalized token "dex" is only
  // found in its normalised spelling.
  d["normalizer"] = {{"type", "Replace"}, {"pattern", {{"String", "x"}}}, {"content", "e"}};
  d["added_tokens"] = {added_token(1000, "<x>", true, false), added_token(1001, "dex", false, true)};
  const auto tokenizer = build(d);
  EXPECT_EQ(encode(tokenizer, "a<x>b"), (Ids{'a', 1000, 'b'}));
  EXPECT_EQ(encode(tokenizer, "dex"), (Ids{1001}));
  EXPECT_EQ(encode(tokenizer, "dee"), (Ids{1001}));
  EXPECT_EQ(encode(tokenizer, "xx"), (Ids{'e', 'e'}));
}

TEST(TokenizerAddedTokens, LongestMatchAndStripAndSingleWordFlags) {
  json d = ascii_tokenizer();
  json mask = added_token(1002, "<mask>", true, false);
  mask["lstrip"] = true;
  mask["rstrip"] = true;
  json word = added_token(1003, "cab", false, false);
  word["single_word"] = true;
  d["added_tokens"] = {added_token(1000, "<s>", true, false), added_token(1001, "<s>x", true, false), mask, word};
  const auto tokenizer = build(d);
  const struct {
    std::string text;
    Ids expected;
  } cases[] = {
      {"<s>x<s>", {1001, 1000}},
      {"<s<s>", {'<', 's', 1000}},
      {"a  <mask>\t b", {'a', 1002, 'b'}},
      {"<mask>  <mask> ", {1002, 1002}},
      {"cab", {1003}},
      {" cab.", {' ', 1003, '.'}},
      {"cabs", {'c', 'a', 'b', 's'}},
      {"scab", {'s', 'c', 'a', 'b'}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(tokenizer, c.text), c.expected) << c.text;
}

TEST(TokenizerAddedTokens, LookupPrefersAddedTokensAndDecodeCanSkipSpecialOnes) {
  json d = ascii_tokenizer();
  d["added_tokens"] = {added_token(1000, "<s>", true, false), added_token(1001, "a", false, false)};
  const auto tokenizer = build(d);
  EXPECT_EQ(tokenizer.token_to_id("a"), 1001u);
  EXPECT_EQ(tokenizer.token_to_id("b"), static_cast<std::uint32_t>('b'));
  EXPECT_EQ(tokenizer.token_to_id("<s>"), 1000u);
  EXPECT_EQ(tokenizer.token_to_id("nope"), std::nullopt);
  EXPECT_EQ(tokenizer.id_to_token(1000), "<s>");
  EXPECT_EQ(tokenizer.id_to_token(99999), std::nullopt);
  const Ids ids{1000, 'h', 1001, 99999, 'i'};
  // Without a decoder the tokens are joined with spaces; unknown ids vanish.
  EXPECT_EQ(*tokenizer.decode(ids, false), "<s> h a i");
  EXPECT_EQ(*tokenizer.decode(ids, true), "h a i");
}
