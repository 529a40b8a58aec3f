#include "ai/tokenizer/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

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
