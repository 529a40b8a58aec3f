#include "ai/tokenizer/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/reference_tokenizers.h"

namespace fs = std::filesystem;

using namespace qb::test;

TEST(TokenizerConformance, MatchesReferenceIdsOnRealTokenizerFiles) {
  const qb::json table = read_json_file(fs::path(QB_TEST_DATA_DIR) / "tokenizer" / "expected_ids.json");
  ASSERT_GT(table["cases"].size(), 0u);
  for (const auto& c : table["cases"]) {
    const std::string name = c["tokenizer"];
    const std::string text = c["text"];
    const bool add_special = c["add_special_tokens"];
    const auto expected = c["ids"].get<std::vector<std::uint32_t>>();
    const qb::Tokenizer* tokenizer = reference_tokenizer(name);
    ASSERT_NE(tokenizer, nullptr);
    auto ids = tokenizer->encode(text, add_special);
    ASSERT_TRUE(ids.ok()) << ids.error_text();
    EXPECT_EQ(*ids, expected) << name << " add_special_tokens=" << add_special << " text: " << text;
  }
}

TEST(TokenizerConformance, DecodeRoundTripsTheTestTexts) {
  const qb::json table = read_json_file(fs::path(QB_TEST_DATA_DIR) / "tokenizer" / "expected_ids.json");
  for (const auto& c : table["cases"]) {
    if (c["add_special_tokens"]) continue;
    const std::string name = c["tokenizer"];
    const std::string text = c["text"];
    const auto ids = c["ids"].get<std::vector<std::uint32_t>>();
    ASSERT_NE(reference_tokenizer(name), nullptr);
    const qb::Tokenizer& tokenizer = *reference_tokenizer(name);
    // The LLaMA 2 normaliser puts a word marker in front of every stretch of
    // text between added tokens, so such texts gain spaces by design.
    if (name == "llama2" && std::any_of(ids.begin(), ids.end(), [&](auto id) { return tokenizer.is_special_token(id); })) {
      continue;
    }
    auto decoded = tokenizer.decode(ids, false);
    ASSERT_TRUE(decoded.ok()) << decoded.error_text();
    EXPECT_EQ(*decoded, text) << name;
  }
}

// A long text in one call gives the ids of the same text in many short
// calls. The LLaMA 3 pattern never joins a line break to a letter after
// it, so cutting right after a line break that a letter follows changes no
// word; the one call streams hundreds of thousands of words through the
// pre-tokenizer and the model.
TEST(TokenizerConformance, OneLongCallMatchesManyShortOnes) {
  const qb::Tokenizer* tokenizer = reference_tokenizer("llama3");
  ASSERT_NE(tokenizer, nullptr);
  std::string text;
  const qb::json table = read_json_file(fs::path(QB_TEST_DATA_DIR) / "tokenizer" / "expected_ids.json");
  for (const auto& c : table["cases"]) text += c["text"].get<std::string>() + "\n";
  const fs::path root = fs::path(QB_TEST_DATA_DIR) / ".." / ".." / "..";
  for (const auto& entry : fs::directory_iterator(root / "native" / "src" / "ai" / "tokenizer")) {
    std::ifstream in(entry.path(), std::ios::binary);
    text += std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::ifstream readme(root / "README.md", std::ios::binary);
  text += std::string(std::istreambuf_iterator<char>(readme), {});
  std::replace(text.begin(), text.end(), '<', '[');  // no added token inside
  ASSERT_GT(text.size(), 100000u);

  std::vector<std::uint32_t> pieced;
  std::size_t from = 0, calls = 0;
  auto encode_part = [&](std::size_t to) {
    auto ids = tokenizer->encode(std::string_view(text).substr(from, to - from), false);
    ASSERT_TRUE(ids.ok()) << ids.error_text();
    pieced.insert(pieced.end(), ids->begin(), ids->end());
    from = to;
    ++calls;
  };
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (text[i - 1] == '\n' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) encode_part(i);
  }
  encode_part(text.size());
  ASSERT_GT(calls, 300u);

  auto whole = tokenizer->encode(text, false);
  ASSERT_TRUE(whole.ok()) << whole.error_text();
  EXPECT_EQ(*whole, pieced);
  auto decoded = tokenizer->decode(*whole, false);
  ASSERT_TRUE(decoded.ok()) << decoded.error_text();
  EXPECT_EQ(*decoded, text);
}
