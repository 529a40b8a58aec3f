#include "ai/tokenizer/bpe_model.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;

TEST(TokenizerBpe, MergesInBothFileFormsGiveTheSameIds) {
  const auto strings = with_model(small_bpe({"a b", "ab c"}));
  const auto pairs = with_model(small_bpe(json::array({json::array({"a", "b"}), json::array({"ab", "c"})})));
  for (const char* text : {"abc", "abcab", "cba", "aabbcc"}) {
    EXPECT_EQ(encode(strings, text), encode(pairs, text)) << text;
  }
  EXPECT_EQ(encode(strings, "abc"), (Ids{6}));
}

TEST(TokenizerBpe, LowestRankMergesFirstAndTiesGoLeft) {
  const struct {
    json merges;
    std::string text;
    Ids expected;
  } cases[] = {
      {{"b c", "a b"}, "abc", {1, 5}},  // "b c" outranks "a b"
      {{"a b", "b c"}, "abc", {4, 3}},
      {{"a a"}, "aaa", {7, 1}},  // equal ranks: the leftmost pair
      {{"a a"}, "aaaa", {7, 7}},
      {json::array(), "abc", {1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(with_model(small_bpe(c.merges)), c.text), c.expected) << c.merges.dump();
}

TEST(TokenizerBpe, IgnoreMergesTakesWholeWordsFromTheVocabulary) {
  json model = small_bpe({"a b"});
  EXPECT_EQ(encode(with_model(model), "abc"), (Ids{4, 3}));
  model["ignore_merges"] = true;
  EXPECT_EQ(encode(with_model(model), "abc"), (Ids{6}));
}

TEST(TokenizerBpe, UnknownCharactersUseByteTokensOrTheUnknownToken) {
  json model = small_bpe({"a b"});
  model["vocab"]["<0xC3>"] = 8;
  model["vocab"]["<0xA9>"] = 9;
  const struct {
    bool byte_fallback;
    bool fuse_unk;
    json unk;
    std::string text;
    Ids expected;
  } cases[] = {
      {true, false, "<unk>", "a\u00e9b", {1, 8, 9, 2}},
      {false, false, "<unk>", "\u00e9\u00e9a", {0, 0, 1}},
      {false, true, "<unk>", "\u00e9\u00e9a\u00e9", {0, 1, 0}},
      // The byte tokens of "\u20ac" are missing: the unknown token stands in.
      {true, false, "<unk>", "\u20ac", {0}},
      // With no unknown token the character is dropped and its neighbours merge.
      {false, false, nullptr, "a\u00e9b", {4}},
  };
  for (const auto& c : cases) {
    model["byte_fallback"] = c.byte_fallback;
    model["fuse_unk"] = c.fuse_unk;
    model["unk_token"] = c.unk;
    EXPECT_EQ(encode(with_model(model), c.text), c.expected) << c.text;
  }
}

TEST(TokenizerBpe, UnknownTokenMissingFromTheVocabularyFailsTheEncode) {
  json model = small_bpe(json::array());
  model["unk_token"] = "<nope>";
  const auto tokenizer = with_model(model);
  EXPECT_EQ(encode(tokenizer, "ab"), (Ids{1, 2}));
  auto ids = tokenizer.encode("a\u00e9", false);
  ASSERT_FALSE(ids.ok());
  EXPECT_NE(ids.error_text().find("<nope>"), std::string::npos) << ids.error_text();
}

TEST(TokenizerBpe, SubwordPrefixAndWordSuffix) {
  const auto prefixed = with_model({{"type", "BPE"},
                                    {"continuing_subword_prefix", "##"},
                                    {"vocab", {{"a", 0}, {"##b", 1}, {"ab", 2}, {"##a", 3}}},
                                    {"merges", {"a ##b"}}});
  EXPECT_EQ(encode(prefixed, "ab"), (Ids{2}));
  EXPECT_EQ(encode(prefixed, "aab"), (Ids{0, 3, 1}));
  const auto suffixed = with_model({{"type", "BPE"},
                                    {"end_of_word_suffix", "</w>"},
                                    {"vocab", {{"a", 0}, {"b", 1}, {"b</w>", 2}, {"ab</w>", 3}}},
                                    {"merges", {"a b</w>"}}});
  EXPECT_EQ(encode(suffixed, "ab"), (Ids{3}));
  EXPECT_EQ(encode(suffixed, "abb"), (Ids{0, 1, 2}));
}
