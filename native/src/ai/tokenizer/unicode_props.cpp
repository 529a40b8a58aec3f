#include "ai/tokenizer/unicode_props.h"

#include "ai/tokenizer/tokenizer_error.h"

namespace qb::unicode_props {
namespace {

const IcuFunctions& icu() {
  const IcuLibrary& library = system_icu();
  // Unreachable after require_unicode_rules; a throw rather than a null
  // call should a new component forget to ask.
  if (library.functions == nullptr) throw TokenizerError(library.problem);
  return *library.functions;
}

}  // namespace

void require_unicode_rules(std::string_view component) {
  const IcuLibrary& library = system_icu();
  if (library.functions == nullptr) {
    throw TokenizerError(std::string(component) + " needs the Unicode character rules, which this system lacks: " +
                         library.problem);
  }
}

bool is_word_char(char32_t cp) {
  const IcuFunctions& f = icu();
  const auto c = static_cast<UChar32>(cp);
  if (f.has_binary_property(c, UCHAR_ALPHABETIC) || f.has_binary_property(c, UCHAR_JOIN_CONTROL)) return true;
  const uint32_t mask = U_MASK(f.char_type(c));
  return (mask & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

bool is_numeric(char32_t cp) {
  return (U_MASK(icu().char_type(static_cast<UChar32>(cp))) & U_GC_N_MASK) != 0;
}

std::string normalize(std::string_view text, NormalForm form) {
  std::string out;
  std::string error;
  if (!icu_normalize(icu(), text, form, out, error)) {
    throw TokenizerError("Unicode normalisation failed: " + error);
  }
  return out;
}

}  // namespace qb::unicode_props
