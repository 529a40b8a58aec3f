// The parts of the Unicode text module that need the character database:
// the alphanumeric class and full lower-casing, through ICU. The Windows
// build has no ICU; it lower-cases with the system's own tables
// (platform/win32/win32_lower_case.cpp) and leaves the alphanumeric class
// out with the assistant, its only user.
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "util/unicode_text.h"

namespace qb {

bool is_alphanumeric(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(cp)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

std::string_view trim_trailing_non_alphanumeric(std::string_view text) {
  size_t end = 0;
  for (size_t at = 0; at < text.size();) {
    const DecodedChar d = decode_utf8_at(text, at);
    if (d.code >= 0 && is_alphanumeric(static_cast<char32_t>(d.code))) end = at + d.size;
    at += d.size;
  }
  return text.substr(0, end);
}

std::string to_lower_full(std::string_view text) {
  const std::u16string in = utf8_to_utf16(text);
  if (in.empty()) return {};
  // Lower-casing can lengthen a text (U+0130 becomes two code units); ask
  // for the size when the first guess is too small. The empty locale name
  // is the root locale: no Turkish or Lithuanian rules.
  std::u16string out(in.size() + 16, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                   reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), "",
                                   &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(n), u'\0');
      continue;
    }
    if (U_FAILURE(status)) return utf8_lossy(text);
    out.resize(static_cast<size_t>(n));
    return utf16_to_utf8(out);
  }
  return utf8_lossy(text);
}

}  // namespace qb
