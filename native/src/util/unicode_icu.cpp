// The parts of the Unicode text module that need the character database,
// answered by the ICU table. On Linux the table is always there; the
// Windows build has its own version of this file
// (platform/win32/win32_lower_case.cpp), which falls back to the system's
// tables where Windows has no icu.dll.
#include "util/icu_functions.h"
#include "util/unicode_text.h"

namespace qb {

bool is_alphanumeric(char32_t c) { return icu_is_alphanumeric(*system_icu().functions, c); }

std::string to_lower_full(std::string_view text) {
  auto lower = icu_to_lower_full(*system_icu().functions, text);
  return lower ? std::move(*lower) : utf8_lossy(text);
}

}  // namespace qb
