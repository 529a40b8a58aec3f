#include "ai/tokenizer/bpe_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ai/tokenizer/tokenizer.h"
#include "support/reference_tokenizers.h"
#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;
namespace fs = std::filesystem;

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

namespace {

// One random vocabulary: single characters, then merges of tokens already
// there, some of them chains (a merge's result merged again) and some
// self-joins ("a a"), in a random rank order. With `prefix` a word's later
// characters are spelt with it, and merges may take a prefixed right part.
json random_bpe(std::mt19937& rng, bool prefix, bool suffix) {
  const std::vector<std::string> letters = {"a", "b", "c", "d", "\xe2\x96\x81"};  // the last is "▁"
  json vocab = json::object();
  std::vector<std::string> tokens;
  auto add = [&](const std::string& token) {
    if (vocab.contains(token)) return false;
    vocab[token] = vocab.size();
    tokens.push_back(token);
    return true;
  };
  for (const auto& l : letters) {
    add(l);
    if (prefix) add("##" + l);
    if (suffix) add(l + "</w>");
    if (prefix && suffix) add("##" + l + "</w>");
  }
  json merges = json::array();
  const std::size_t count = 10 + rng() % 40;
  for (std::size_t tries = 0; merges.size() < count && tries < 1000; ++tries) {
    const std::string left = tokens[rng() % tokens.size()];
    const std::string right = tokens[rng() % tokens.size()];
    // A right part ending the word can only end a merge; a suffix inside
    // one would never match.
    if (suffix && left.size() >= 4 && left.compare(left.size() - 4, 4, "</w>") == 0) continue;
    const bool stripped = prefix && right.rfind("##", 0) == 0;
    const std::string merged = left + (stripped ? right.substr(2) : right);
    if (merged.size() > 24) continue;
    add(merged);
    merges.push_back(json::array({left, right}));
  }
  std::shuffle(merges.begin(), merges.end(), rng);
  json model = {{"type", "BPE"}, {"vocab", vocab}, {"merges", merges}};
  if (prefix) model["continuing_subword_prefix"] = "##";
  if (suffix) model["end_of_word_suffix"] = "</w>";
  return model;
}

std::string random_word(std::mt19937& rng, std::size_t length) {
  // Mostly known characters, now and then an unknown one.
  const std::vector<std::string> chars = {"a", "b", "c", "d", "\xe2\x96\x81", "a", "b", "\xc3\xa9"};
  std::string word;
  for (std::size_t i = 0; i < length; ++i) word += chars[rng() % chars.size()];
  return word;
}

Ids cut_and_uncut(const qb::BpeModel& model, const std::string& word, Ids* uncut) {
  Ids cut;
  model.tokenize(word, cut);
  uncut->clear();
  model.tokenize_uncut(word, *uncut);
  return cut;
}

}  // namespace

// A long word is merged in stretches cut where no merge can ever join, and
// a short stretch by a scan instead of a queue; the ids must be those of
// merging it whole through the queue, whatever the vocabulary.
TEST(TokenizerBpe, CuttingLongWordsNeverChangesTheIds) {
  std::mt19937 rng(20240611);
  const struct {
    bool prefix, suffix, byte_fallback, unk, fuse_unk;
  } variants[] = {
      {false, false, false, false, false}, {true, false, false, true, false}, {false, true, false, true, true},
      {true, true, false, false, false},   {false, false, true, true, false},
  };
  for (int round = 0; round < 40; ++round) {
    for (const auto& v : variants) {
      json description = random_bpe(rng, v.prefix, v.suffix);
      if (v.byte_fallback) {
        description["vocab"]["<0xC3>"] = description["vocab"].size();
        description["vocab"]["<0xA9>"] = description["vocab"].size();
        description["byte_fallback"] = true;
      }
      if (v.unk) {
        description["vocab"]["<unk>"] = description["vocab"].size();
        description["unk_token"] = "<unk>";
        description["fuse_unk"] = v.fuse_unk;
      }
      const auto model = qb::BpeModel::from_json(description);
      for (const std::size_t length : {2, 5, 17, 48, 49, 64, 65, 300, 2000}) {
        const std::string word = random_word(rng, length);
        Ids uncut;
        const Ids cut = cut_and_uncut(*model, word, &uncut);
        ASSERT_EQ(cut, uncut) << "merges " << description["merges"].dump() << "\nword " << word;
      }
    }
  }
  // A run of one character under a self-join pairs from the left all the
  // way: no cut is possible inside it, however long.
  const auto model = qb::BpeModel::from_json(small_bpe({"a a"}));
  Ids ids;
  model->tokenize(std::string(1001, 'a'), ids);
  EXPECT_EQ(ids.size(), 501u);
  EXPECT_EQ(ids.back(), 1u);
}

// Words met again come from the cache, which fills up and then stops
// taking more; every word keeps the ids of merging it afresh, including one
// whose characters are all dropped.
TEST(TokenizerBpe, RememberedWordsKeepTheirIds) {
  std::mt19937 rng(20241214);
  const auto model = qb::BpeModel::from_json(random_bpe(rng, false, false));
  std::vector<std::string> words = {"\xc3\xa9\xc3\xa9", "a"};
  for (int i = 0; i < 15000; ++i) words.push_back(random_word(rng, 1 + rng() % 30));
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& word : words) {
      Ids uncut;
      const Ids cut = cut_and_uncut(*model, word, &uncut);
      ASSERT_EQ(cut, uncut) << "pass " << pass << " word " << word;
    }
  }
}

// Real LLaMA 2 merges on long mixed text (prose, code, several scripts) as
// one word, the way that tokenizer sees text, with no pre-tokenizer.
TEST(TokenizerBpe, CuttingKeepsTheIdsOfARealVocabularyOnLongText) {
  const json file = read_json_file(reference_tokenizer_file("llama2"));
  ASSERT_TRUE(file.contains("model")) << "scripts/bootstrap installs the reference tokenizer files";
  const auto model = qb::BpeModel::from_json(file["model"]);
  std::string text;
  const json fixtures = read_json_file(fs::path(QB_TEST_DATA_DIR) / "tokenizer" / "expected_ids.json");
  for (const auto& c : fixtures["cases"]) {
    text += c["text"].get<std::string>() + "\n";
  }
  for (const char* name : {"README.md", "native/src/ai/tokenizer/bpe_model.cpp"}) {
    std::ifstream in(fs::path(QB_TEST_DATA_DIR) / ".." / ".." / ".." / name, std::ios::binary);
    text += std::string(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(text.size(), 20000u);
  std::string word = "\xe2\x96\x81";
  for (const char c : text) word += c == ' ' ? std::string("\xe2\x96\x81") : std::string(1, c);
  Ids uncut;
  const Ids cut = cut_and_uncut(*model, word, &uncut);
  EXPECT_EQ(cut, uncut);
  EXPECT_GT(cut.size(), text.size() / 8);

  // The whole encode on the same text, with a special token inside it: each
  // side of the token gets the word marker in front and is merged as one
  // word, exactly as the plain merge does it.
  auto tokenizer = qb::load_tokenizer_file(reference_tokenizer_file("llama2"));
  ASSERT_TRUE(tokenizer) << tokenizer.error_text();
  std::string plain = text;  // the fixtures name special tokens themselves
  std::replace(plain.begin(), plain.end(), '<', '[');
  const std::size_t middle = plain.find('\n', plain.size() / 2);
  ASSERT_NE(middle, std::string::npos);
  const std::string left = plain.substr(0, middle), right = plain.substr(middle);
  auto as_word = [](const std::string& piece) {
    std::string out = "\xe2\x96\x81";
    for (const char c : piece) out += c == ' ' ? std::string("\xe2\x96\x81") : std::string(1, c);
    return out;
  };
  Ids expected;
  model->tokenize_uncut(as_word(left), expected);
  expected.push_back(*tokenizer->token_to_id("</s>"));
  model->tokenize_uncut(as_word(right), expected);
  const auto encoded = tokenizer->encode(left + "</s>" + right, /*add_special_tokens=*/false);
  ASSERT_TRUE(encoded) << encoded.error_text();
  EXPECT_EQ(*encoded, expected);
}
