#include "util/quoted_text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstdio>
#include <type_traits>

#include "util/icu_functions.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

// Where the system has no ICU (Windows without icu.dll), a narrower rule
// that needs no character database: controls, separators, surrogates,
// private use and noncharacters are spelled out, everything else shows.
// Combining marks then show as themselves; a path is only quoted after a
// model loaded, which needs ICU on such a system anyway.
bool shows_as_itself_without_icu(UChar32 c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return false;
  if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;
  if (c == 0xAD || c == 0x200B || (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF)
    return false;
  return !is_white_space(static_cast<char32_t>(c));
}

bool shows_as_itself(UChar32 c) {
  if (c == U' ') return true;
  const IcuFunctions* icu = system_icu().functions;
  if (icu == nullptr) return shows_as_itself_without_icu(c);
  if (icu->has_binary_property(c, UCHAR_GRAPHEME_EXTEND)) return false;
  switch (icu->char_type(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

void append_hex_escape(std::string& out, unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", value);
  out += buf;
}

void append_escaped(std::string& out, UChar32 c) {
  switch (c) {
    case U'\\': out += "\\\\"; return;
    case U'"': out += "\\\""; return;
    case U'\t': out += "\\t"; return;
    case U'\r': out += "\\r"; return;
    case U'\n': out += "\\n"; return;
    default: break;
  }
  if (shows_as_itself(c)) {
    append_utf8(out, static_cast<char32_t>(c));
  } else {
    append_hex_escape(out, static_cast<unsigned>(c));
  }
}

void append_escaped_utf8(std::string& out, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const DecodedChar d = decode_utf8_at(text, at);
    if (d.code >= 0) {
      append_escaped(out, d.code);
    } else {
      for (std::size_t k = 0; k < d.size; ++k) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(text[at + k]));
        out += buf;
      }
    }
    at += d.size;
  }
}

template <class Wide>
void append_escaped_utf16(std::string& out, const Wide& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto unit = static_cast<char16_t>(text[at]);
    UChar32 c = unit;
    std::size_t size = 1;
    if (U16_IS_LEAD(unit) && at + 1 < text.size() &&
        U16_IS_TRAIL(static_cast<char16_t>(text[at + 1]))) {
      c = U16_GET_SUPPLEMENTARY(unit, static_cast<char16_t>(text[at + 1]));
      size = 2;
    }
    // An unpaired surrogate falls through as itself and is spelled out as
    // a code point, since it has no UTF-8 form.
    append_escaped(out, c);
    at += size;
  }
}

}  // namespace

std::string quote_for_display(std::string_view utf8) {
  std::string out = "\"";
  append_escaped_utf8(out, utf8);
  out += '"';
  return out;
}

// A template, so that only the branch for this system's path characters is
// compiled (UTF-8 bytes on POSIX, UTF-16 units on Windows).
template <class Native>
std::string quote_native_path(const Native& native) {
  if constexpr (std::is_same_v<typename Native::value_type, char>) {
    return quote_for_display(native);
  } else {
    std::string out = "\"";
    append_escaped_utf16(out, native);
    out += '"';
    return out;
  }
}

std::string quote_path_for_display(const std::filesystem::path& path) { return quote_native_path(path.native()); }

}  // namespace qb
