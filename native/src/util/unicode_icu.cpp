// The parts of the Unicode text module that need the character database,
// answered by the ICU table. The Windows build has its own version of this
// file (platform/win32/win32_lower_case.cpp), which falls back to the
// system's tables where Windows has no icu.dll. Here a system without its
// ICU library (a broken installation: the package depends on it) still
// answers, by the ASCII rules: only ASCII letters and digits are
// alphanumeric and only ASCII letters are lowered.
#include "util/icu_functions.h"
#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {

bool is_alphanumeric(char32_t c) {
  if (const IcuFunctions* icu = system_icu().functions) return icu_is_alphanumeric(*icu, c);
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

std::string to_lower_full(std::string_view text) {
  if (const IcuFunctions* icu = system_icu().functions) {
    if (auto lower = icu_to_lower_full(*icu, text)) return std::move(*lower);
  }
  return ascii_lower(utf8_lossy(text));
}

}  // namespace qb
