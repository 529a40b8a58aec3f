#pragma once
// The Unicode character classes and normalisation forms only the tokenizer
// components use, answered by the ICU table (util/icu_functions.h). White
// space is in util/unicode_text.h. Where the system has no ICU (Windows
// before 1903, Wine), a tokenizer whose components need these rules is
// refused when it is read, never half-used.
#include <string>
#include <string_view>

#include "util/icu_functions.h"

namespace qb::unicode_props {

// Throws TokenizerError naming `component` when the system has no ICU.
// Every component that calls the functions below asks this when it is read.
void require_unicode_rules(std::string_view component);

// REQUIRES (all three): require_unicode_rules passed.
bool is_word_char(char32_t cp);     // \w as UTS #18 defines it
bool is_numeric(char32_t cp);       // general category Nd, Nl or No

using qb::NormalForm;

// REQUIRES: `text` is valid UTF-8. Throws TokenizerError when ICU refuses.
std::string normalize(std::string_view text, NormalForm form);

}  // namespace qb::unicode_props
