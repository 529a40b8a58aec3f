#include "support/tokenizer_descriptions.h"

#include <gtest/gtest.h>

#include "ai/tokenizer/pre_tokenizer.h"

namespace qb::test {

std::vector<std::string> texts_of(const std::vector<TextPiece>& pieces) {
  std::vector<std::string> out;
  for (const auto& p : pieces) out.push_back(p.text);
  return out;
}

// Parses only the pre-tokenizer description and runs it over one piece holding all of `text`,
// marked as the input's start when `at_start`; returns the texts it was split into.
std::vector<std::string> pre_tokenize(const json& description, std::string text, bool at_start) {
  auto pre = parse_pre_tokenizer(description);
  std::vector<TextPiece> pieces{{std::move(text), at_start, std::nullopt}};
  pre->pre_tokenize(pieces);
  return texts_of(pieces);
}

json split_regex(const std::string& pattern, const std::string& behavior, bool invert) {
  return {{"type", "Split"}, {"pattern", {{"Regex", pattern}}}, {"behavior", behavior}, {"invert", invert}};
}

json split_string(const std::string& pattern, const std::string& behavior) {
  return {{"type", "Split"}, {"pattern", {{"String", pattern}}}, {"behavior", behavior}, {"invert", false}};
}

json metaspace(const std::string& scheme, bool split) {
  return {{"type", "Metaspace"}, {"replacement", "\u2581"}, {"prepend_scheme", scheme}, {"split", split}};
}

json ascii_tokenizer() {
  json vocab = json::object();
  vocab["<unk>"] = 0;
  // Ids equal character codes: ' ' is 32, 'A' is 65, '~' is 126; 127 is left out.
  for (int c = 32; c < 127; ++c) vocab[std::string(1, static_cast<char>(c))] = c;
  return {{"version", "1.0"},
          {"truncation", nullptr},
          {"padding", nullptr},
          {"added_tokens", json::array()},
          {"normalizer", nullptr},
          {"pre_tokenizer", nullptr},
          {"post_processor", nullptr},
          {"decoder", nullptr},
          {"model", {{"type", "BPE"}, {"dropout", nullptr}, {"unk_token", "<unk>"}, {"vocab", vocab}, {"merges", json::array()}}}};
}

json added_token(std::uint32_t id, const std::string& content, bool special, bool normalized) {
  return {{"id", id}, {"content", content}, {"special", special}, {"normalized", normalized},
          {"single_word", false}, {"lstrip", false}, {"rstrip", false}};
}

Tokenizer build(const json& description) {
  auto result = load_tokenizer_text(description.dump());
  if (!result.ok()) {
    ADD_FAILURE() << result.error_text();
    // The failure is already recorded; the plain ASCII tokenizer stands in so later checks run on
    // a loaded tokenizer.
    return std::move(load_tokenizer_text(ascii_tokenizer().dump())).value();
  }
  return std::move(result).value();
}

Ids encode(const Tokenizer& tokenizer, std::string_view text, bool add_special) {
  auto ids = tokenizer.encode(text, add_special);
  EXPECT_TRUE(ids.ok()) << ids.error_text();
  // A failed encode gives no ids, so a comparison with expected ids fails as well.
  return ids.ok() ? *ids : std::vector<std::uint32_t>{};
}

// "ab", "bc", "abc" and "aa" are reachable only through merges, so the merges passed in decide
// which of them an encode produces.
json small_bpe(json merges) {
  return {{"type", "BPE"},
          {"unk_token", "<unk>"},
          {"vocab", {{"<unk>", 0}, {"a", 1}, {"b", 2}, {"c", 3}, {"ab", 4}, {"bc", 5}, {"abc", 6}, {"aa", 7}}},
          {"merges", std::move(merges)}};
}

// Only the model is swapped; normalizer, pre-tokenizer, post-processor and decoder stay null.
Tokenizer with_model(json model) {
  json description = ascii_tokenizer();
  description["model"] = std::move(model);
  return build(description);
}

}  // namespace qb::test
