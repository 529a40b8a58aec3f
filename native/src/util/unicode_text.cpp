#include "util/unicode_text.h"

namespace qb {
namespace {

// One step of UTF-8 decoding at `i`. On success `length` is the sequence
// length and `code` the code point. On failure `length` is the length of
// the maximal subpart to replace (at least 1) and ok is false.
struct Step {
  char32_t code = 0;
  size_t length = 1;
  bool ok = false;
};

Step decode_step(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t code = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    code = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    code = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, false};
  }
  size_t len = 1;
  for (size_t k = 0; k < need; ++k) {
    if (i + len >= s.size()) return {0, len, false};
    const auto b = static_cast<unsigned char>(s[i + len]);
    // Only the first continuation byte has a narrowed range.
    const unsigned char min = k == 0 ? lo : 0x80;
    const unsigned char max = k == 0 ? hi : 0xBF;
    if (b < min || b > max) return {0, len, false};
    code = (code << 6) | (b & 0x3F);
    ++len;
  }
  return {code, len, true};
}

bool step_is_white_space(const Step& st) { return st.ok && is_white_space(st.code); }

// Calls visit(step, offset) for each character or ill-formed part in turn.
template <class Visit>
void for_each_step(std::string_view text, Visit&& visit) {
  for (size_t i = 0; i < text.size();) {
    const Step st = decode_step(text, i);
    visit(st, i);
    i += st.length;
  }
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for_each_step(bytes, [&](const Step& st, size_t at) {
    out.append(st.ok ? bytes.substr(at, st.length) : kUtf8Replacement);
  });
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const Step st = decode_step(bytes, i);
    if (!st.ok) return false;
    i += st.length;
  }
  return true;
}

DecodedChar decode_utf8_at(std::string_view text, std::size_t offset) {
  const Step st = decode_step(text, offset);
  return DecodedChar{st.ok ? static_cast<int>(st.code) : -1, st.length};
}

std::size_t utf8_char_length(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const Step st = decode_step(text, pos);
  return st.ok ? st.length : 0;
}

char32_t next_utf8_char(std::string_view text, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  const std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  char32_t cp = b0 & (0x3F >> (n - 1));
  for (std::size_t i = 1; i < n && pos + i < text.size(); ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  }
  pos += n;
  return cp;
}

char32_t last_utf8_char(std::string_view text, std::size_t* length) {
  if (text.empty()) {
    if (length) *length = 0;
    return 0;
  }
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t pos = start;
  const char32_t cp = next_utf8_char(text, pos);
  if (length) *length = text.size() - start;
  return cp;
}

std::size_t utf8_char_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.append(kUtf8Replacement);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

std::string utf16le_to_utf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return utf16_to_utf8(units);
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for_each_step(text, [&](const Step& st, size_t) {
    const char32_t c = st.ok ? st.code : U'\uFFFD';
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  });
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const Step st = decode_step(text, begin);
    if (!step_is_white_space(st)) break;
    begin += st.length;
  }
  // Walk forward remembering where the last non-space code point ended, so
  // the end is found with the same decoding as the start.
  size_t end = begin;
  for_each_step(text.substr(begin), [&](const Step& st, size_t at) {
    if (!step_is_white_space(st)) end = begin + at + st.length;
  });
  return text.substr(begin, end - begin);
}

std::string trim_white_space_copy(std::string_view text) { return std::string(trim_white_space(text)); }

bool has_non_white_space(std::string_view text) { return !trim_white_space(text).empty(); }

std::string_view trim_trailing_non_alphanumeric(std::string_view text) {
  size_t end = 0;
  for (size_t at = 0; at < text.size();) {
    const DecodedChar d = decode_utf8_at(text, at);
    if (d.code >= 0 && is_alphanumeric(static_cast<char32_t>(d.code))) end = at + d.size;
    at += d.size;
  }
  return text.substr(0, end);
}

}  // namespace qb
