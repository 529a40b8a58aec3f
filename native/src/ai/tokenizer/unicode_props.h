#pragma once
// The Unicode character classes and normalisation forms only the tokenizer
// components use, answered by ICU. White space is in util/unicode_text.h.
#include <string>
#include <string_view>

namespace qb::unicode_props {

bool is_word_char(char32_t cp);     // \w as UTS #18 defines it
bool is_numeric(char32_t cp);       // general category Nd, Nl or No

enum class NormalForm { NFC, NFD, NFKC, NFKD };

// REQUIRES: `text` is valid UTF-8. Throws TokenizerError when ICU refuses.
std::string normalize(std::string_view text, NormalForm form);

}  // namespace qb::unicode_props
