#pragma once
// Small hand-written tokenizer descriptions and helpers shared by the
// tokenizer's component tests. The ASCII tokenizer's base vocabulary gives
// every printable ASCII character its own code point as id, so expected ids
// read as characters.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/tokenizer/text_piece.h"
#include "ai/tokenizer/tokenizer.h"
#include "util/json_text.h"

namespace qb::test {

using Ids = std::vector<std::uint32_t>;

// Component descriptions and running one pre-tokenizer.
std::vector<std::string> texts_of(const std::vector<TextPiece>& pieces);
std::vector<std::string> pre_tokenize(const json& description, std::string text, bool at_start = true);
json split_regex(const std::string& pattern, const std::string& behavior, bool invert = false);
json split_string(const std::string& pattern, const std::string& behavior);
json metaspace(const std::string& scheme, bool split);

// Whole tokenizers.
json ascii_tokenizer();
json added_token(std::uint32_t id, const std::string& content, bool special, bool normalized);
// The loaded tokenizer; a load failure fails the test and gives the plain
// ASCII tokenizer.
Tokenizer build(const json& description);
Ids encode(const Tokenizer& tokenizer, std::string_view text, bool add_special = false);
json small_bpe(json merges);
Tokenizer with_model(json model);

}  // namespace qb::test
