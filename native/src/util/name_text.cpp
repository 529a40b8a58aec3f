#include "util/name_text.h"

#include "util/unicode_text.h"

namespace qb {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the control character that starts at `i`, or 0. C1 controls
// are U+0080 to U+009F, two bytes in UTF-8.
size_t control_at(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return 1;
  if (c == 0xC2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

// The page's trim() takes U+FEFF as well as White_Space.
bool is_trimmed_space(const DecodedChar& d) {
  if (d.code < 0) return false;
  const auto c = static_cast<char32_t>(d.code);
  return is_white_space(c) || c == 0xFEFF;
}

bool is_blank(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const DecodedChar d = decode_utf8_at(text, at);
    if (!is_trimmed_space(d)) return false;
    at += d.size;
  }
  return true;
}

// `text` without the white space at either end, as the page's trim() cuts it.
std::string_view trimmed(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const DecodedChar d = decode_utf8_at(text, begin);
    if (!is_trimmed_space(d)) break;
    begin += d.size;
  }
  size_t end = begin;
  for (size_t at = begin; at < text.size();) {
    const DecodedChar d = decode_utf8_at(text, at);
    at += d.size;
    if (!is_trimmed_space(d)) end = at;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

size_t character_count(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += is_continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return n;
}

bool has_control_character(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (control_at(text, i) != 0) return true;
  }
  return false;
}

Result<void> check_name(std::string_view what, std::string_view name, BlankName blank) {
  if (has_control_character(name)) return Error(std::string(what) + " name must not contain control characters");
  if (character_count(name) > kMaxNameLength) {
    return Error(std::string(what) + " name must be at most " + std::to_string(kMaxNameLength) +
                 " characters long");
  }
  if (blank == BlankName::Refused && is_blank(name)) return Error(std::string(what) + " name must not be blank");
  return {};
}

std::string name_key(std::string_view name) { return to_lower_full(trimmed(name)); }

std::string echoed_name(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  size_t characters = 0;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!is_continuation(c) && characters++ == kMaxNameLength) {
      out += "...";
      return out;
    }
    if (const size_t control = control_at(text, i)) {
      const unsigned code = control == 1 ? c : static_cast<unsigned char>(text[i + 1]);
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 0xF];
      i += control;
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace qb
