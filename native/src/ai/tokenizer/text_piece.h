#pragma once
// One piece of the input on its way from raw text to model tokens.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/tokenizer/limits.h"
#include "ai/tokenizer/tokenizer_error.h"

namespace qb {

struct TextPiece {
  std::string text;
  // True when the piece begins where the whole input begins; Metaspace's
  // "first" scheme prepends its marker only there.
  bool at_start = false;
  // Set when the piece is an added token, which later stages pass through.
  std::optional<std::uint32_t> added_token_id;
};

// Throws TokenizerError when the pieces together hold more than the
// working limit; stages that lengthen the text check after each step.
inline void check_working_size(const std::vector<TextPiece>& pieces) {
  std::size_t total = 0;
  for (const auto& p : pieces) total += p.text.size();
  if (total > tokenizer_limits::kMaxWorkingBytes) {
    throw TokenizerError("text grew beyond " + std::to_string(tokenizer_limits::kMaxWorkingBytes) +
                         " bytes while encoding");
  }
}

}  // namespace qb
