#include "platform/registry_names.h"

#include "util/icu_functions.h"
#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

int folded_compare(std::string_view a, std::string_view b) {
  if (is_ascii(a) && is_ascii(b)) {
    const std::string la = ascii_lower(a), lb = ascii_lower(b);
    return la.compare(lb);
  }
  const IcuFunctions* icu = system_icu().functions;
  if (icu == nullptr) return std::string_view(a).compare(b);
  const std::u16string ua = utf8_to_utf16(a), ub = utf8_to_utf16(b);
  UErrorCode status = U_ZERO_ERROR;
  const int r = icu->str_case_compare(reinterpret_cast<const UChar*>(ua.data()), static_cast<int32_t>(ua.size()),
                                 reinterpret_cast<const UChar*>(ub.data()), static_cast<int32_t>(ub.size()),
                                 U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return std::string_view(a).compare(b);
  return r;
}

}  // namespace

bool registry_names_equal(std::string_view a, std::string_view b) {
  if (is_ascii(a) && is_ascii(b)) return iequals_ascii(a, b);
  return folded_compare(a, b) == 0;
}

bool registry_name_less(std::string_view a, std::string_view b) {
  const int r = folded_compare(a, b);
  if (r != 0) return r < 0;
  return a < b;
}

}  // namespace qb
