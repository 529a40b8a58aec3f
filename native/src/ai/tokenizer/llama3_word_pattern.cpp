#include "ai/tokenizer/llama3_word_pattern.h"

// Otherwise oniguruma.h defines UChar as a macro, which would rename ICU's
// UChar in the files compiled after this one in the same batch.
#define ONIG_ESCAPE_UCHAR_COLLISION
#include <oniguruma.h>

#include <algorithm>
#include <string>

#include "ai/tokenizer/onig_regex.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "util/unicode_text.h"

namespace qb {

namespace {

constexpr std::size_t kNeedsFallback = static_cast<std::size_t>(-1);

// One character of the text: its classes, and its length in bytes, 0 when
// the bytes there are not UTF-8.
struct Char {
  std::uint8_t classes = 0;
  std::uint8_t length = 0;
};

Char char_at(const Llama3WordPattern& pattern, std::string_view text, std::size_t at) {
  const auto b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) return {pattern.classes(b), 1};
  const DecodedChar c = decode_utf8_at(text, at);
  if (c.code < 0) return {};
  return {pattern.classes(static_cast<char32_t>(c.code)), static_cast<std::uint8_t>(c.size)};
}

bool is_ascii_letter(std::string_view text, std::size_t at, char lower) {
  return at < text.size() && (text[at] | 0x20) == lower;
}

// End of `(?i:'s|'t|'re|'ve|'m|'ll|'d)` after the apostrophe at `from - 1`,
// or 0. Oniguruma folds only U+017F (long s) onto one of these letters
// besides their ASCII capitals. Bytes are compared without decoding: a
// character that is not UTF-8 here is decoded by the next alternative,
// which then hands the text to Oniguruma.
std::size_t contraction_end(std::string_view text, std::size_t from) {
  if (is_ascii_letter(text, from, 's') || is_ascii_letter(text, from, 't') || is_ascii_letter(text, from, 'm') ||
      is_ascii_letter(text, from, 'd')) {
    return from + 1;
  }
  if (text.substr(from, 2) == "\xC5\xBF") return from + 2;
  if ((is_ascii_letter(text, from, 'r') || is_ascii_letter(text, from, 'v')) && is_ascii_letter(text, from + 1, 'e')) {
    return from + 2;
  }
  if (is_ascii_letter(text, from, 'l') && is_ascii_letter(text, from + 1, 'l')) return from + 2;
  return 0;
}

}  // namespace

const Llama3WordPattern& Llama3WordPattern::get() {
  static const Llama3WordPattern pattern;
  return pattern;
}

Llama3WordPattern::Llama3WordPattern() {
  const OnigEncoding encoding = ONIG_ENCODING_UTF8;
  const auto add = [&](int ctype, std::uint8_t bit) {
    OnigCodePoint single_byte_end = 0;
    const OnigCodePoint* ranges = nullptr;
    if (ctype < 0 ||
        ONIGENC_GET_CTYPE_CODE_RANGE(encoding, static_cast<OnigCtype>(ctype), &single_byte_end, &ranges) != 0 ||
        ranges == nullptr) {
      throw TokenizerError("Oniguruma gave no character table for the LLaMA 3 word pattern");
    }
    // A count, then inclusive (first, last) pairs in ascending order.
    for (OnigCodePoint i = 0; i < ranges[0]; ++i) {
      const char32_t first = ranges[1 + 2 * i];
      const char32_t last = ranges[2 + 2 * i];
      for (char32_t cp = first; cp <= std::min<char32_t>(last, 0xFFFF); ++cp) basic_plane_[cp] |= bit;
      if (last >= 0x10000) upper_.push_back({std::max<char32_t>(first, 0x10000), last, bit});
    }
  };
  const auto property = [&](std::string name) {
    auto* begin = reinterpret_cast<OnigUChar*>(name.data());
    return ONIGENC_PROPERTY_NAME_TO_CTYPE(encoding, begin, begin + name.size());
  };
  add(property("L"), kLetter);
  add(property("N"), kNumber);
  add(ONIGENC_CTYPE_SPACE, kSpace);
  basic_plane_['\r'] |= kLineBreak;
  basic_plane_['\n'] |= kLineBreak;
  // The three classes share no code point, so the ranges never overlap.
  std::sort(upper_.begin(), upper_.end(), [](const UpperRange& a, const UpperRange& b) { return a.first < b.first; });
}

std::uint8_t Llama3WordPattern::classes(char32_t cp) const {
  if (cp < 0x10000) return basic_plane_[cp];
  auto it = std::upper_bound(upper_.begin(), upper_.end(), cp,
                             [](char32_t c, const UpperRange& r) { return c < r.first; });
  if (it == upper_.begin()) return 0;
  --it;
  return cp <= it->last ? it->classes : 0;
}

// The alternatives in the pattern's order, each deciding from the classes
// of the characters it reads. Every character starts a match (a letter, a
// number, white space, and anything else each have an alternative that
// takes it), so the matches cover the text without gaps.
std::size_t Llama3WordPattern::match_end(std::string_view text, std::size_t at) const {
  const std::size_t size = text.size();
  // End of the run of characters from `from` that have one of `mask`'s
  // classes (or, with mask 0, none of the three).
  const auto run_end = [&](std::size_t from, std::uint8_t mask) {
    while (from < size) {
      const Char c = char_at(*this, text, from);
      if (c.length == 0) return kNeedsFallback;
      if (mask ? (c.classes & mask) == 0 : c.classes != 0) break;
      from += c.length;
    }
    return from;
  };
  // `[^\s\p{L}\p{N}]+[\r\n]*` from `from`, whose first character is known
  // to be neither.
  const auto other_end = [&](std::size_t from) {
    std::size_t end = run_end(from, 0);
    if (end == kNeedsFallback) return end;
    while (end < size && (text[end] == '\r' || text[end] == '\n')) ++end;
    return end;
  };

  const Char c0 = char_at(*this, text, at);
  if (c0.length == 0) return kNeedsFallback;
  const std::size_t after0 = at + c0.length;
  // (?i:'s|'t|'re|'ve|'m|'ll|'d)
  if (text[at] == '\'') {
    if (const std::size_t end = contraction_end(text, after0)) return end;
  }
  // \p{L}+ without the optional character in front
  if (c0.classes & kLetter) return run_end(after0, kLetter);
  // \p{N}{1,3}
  if (c0.classes & kNumber) {
    std::size_t end = after0;
    for (int taken = 1; taken < 3 && end < size; ++taken) {
      const Char c = char_at(*this, text, end);
      if (c.length == 0) return kNeedsFallback;
      if ((c.classes & kNumber) == 0) break;
      end += c.length;
    }
    return end;
  }
  Char c1;
  const bool have_c1 = after0 < size;
  if (have_c1) {
    c1 = char_at(*this, text, after0);
    if (c1.length == 0) return kNeedsFallback;
  }
  // [^\r\n\p{L}\p{N}]\p{L}+
  if (have_c1 && (c1.classes & kLetter) && (c0.classes & kLineBreak) == 0) return run_end(after0 + c1.length, kLetter);
  // ` ?[^\s\p{L}\p{N}]+[\r\n]*`, with and without the space
  if (c0.classes == 0) return other_end(after0);
  if (text[at] == ' ' && have_c1 && c1.classes == 0) return other_end(after0 + c1.length);

  // c0 is white space. \s*[\r\n]+ ends after the last line break of the
  // run; \s+(?!\S) takes the run, less its last character unless the text
  // ends there; \s+ takes a lone one.
  std::size_t pos = at;
  std::size_t last_start = at;
  std::size_t after_break = 0;
  std::size_t count = 0;
  for (Char c = c0;;) {
    last_start = pos;
    pos += c.length;
    ++count;
    if (c.classes & kLineBreak) after_break = pos;
    if (pos == size) break;
    c = char_at(*this, text, pos);
    if (c.length == 0) return kNeedsFallback;
    if ((c.classes & kSpace) == 0) break;
  }
  if (after_break != 0) return after_break;
  if (pos == size || count == 1) return pos;
  return last_start;
}

void Llama3WordPattern::for_each_match(std::string_view text, const OnigRegex& fallback,
                                       FunctionRef<void(std::size_t, std::size_t)> found) const {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = match_end(text, at);
    if (end == kNeedsFallback) {
      // The pattern looks neither behind a match nor at the text's start,
      // so searching the rest alone finds what a search from here would.
      fallback.for_each_match(text.substr(at), [&](std::size_t start, std::size_t stop) { found(at + start, at + stop); });
      return;
    }
    found(at, end);
    at = end;
  }
}

}  // namespace qb
