#pragma once
// The one UTF-8 and Unicode text module: encoding and decoding (one U+FFFD
// per maximal ill-formed subpart, the W3C/Unicode practice, so "\xE2\x82"
// gives one U+FFFD and "\xC0\xAF" gives two), UTF-16, the White_Space and
// alphanumeric classes, trimming and full lower-casing. Lengths stay in
// UTF-8 bytes throughout.
#include <cstddef>
#include <string>
#include <string_view>

namespace qb {

inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";  // U+FFFD

// --- Encoding and decoding ---------------------------------------------------

void append_utf8(std::string& out, char32_t c);

// UTF-8 with every ill-formed subpart replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// One code point decoded from UTF-8. An ill-formed sequence decodes as a
// negative `code` whose `size` is the maximal subpart the decoder gave up on
// (at least 1), so callers always make progress.
struct DecodedChar {
  int code = 0;
  std::size_t size = 0;
};

// REQUIRES: offset < text.size().
DecodedChar decode_utf8_at(std::string_view text, std::size_t offset);

// Length in bytes of the well-formed character starting at `pos`, or 0 when
// the bytes there are not one (or pos is past the end).
std::size_t utf8_char_length(std::string_view text, std::size_t pos);

// Fast walks over text already known to be well-formed.
// The character at `pos`, advancing past it. REQUIRES: `text` is valid UTF-8
// and pos < text.size().
char32_t next_utf8_char(std::string_view text, std::size_t& pos);
// The last character and its byte length; 0/0 for "". REQUIRES: valid UTF-8.
char32_t last_utf8_char(std::string_view text, std::size_t* length = nullptr);
// Number of characters. REQUIRES: valid UTF-8.
std::size_t utf8_char_count(std::string_view text);

// UTF-16 little-endian code units to UTF-8, an unpaired surrogate becoming
// U+FFFD. An odd trailing byte is dropped.
std::string utf16le_to_utf8(std::string_view bytes);
std::string utf16_to_utf8(std::u16string_view units);

// UTF-8 to UTF-16 code units; invalid input is first decoded lossily.
std::u16string utf8_to_utf16(std::string_view text);

// --- Character classes -------------------------------------------------------

// The code point is one of the 25 with the White_Space property.
bool is_white_space(char32_t c);

// Alphabetic property, or general category Nd, Nl or No.
bool is_alphanumeric(char32_t c);

// --- Trimming ----------------------------------------------------------------
// Ill-formed bytes are neither white space nor alphanumeric.

// Removes leading and trailing White_Space.
std::string_view trim_white_space(std::string_view text);
std::string trim_white_space_copy(std::string_view text);

// True when the text holds at least one code point that is not white space.
bool has_non_white_space(std::string_view text);

// Removes every trailing character that is not alphanumeric (everything when
// the text holds no alphanumeric character).
std::string_view trim_trailing_non_alphanumeric(std::string_view text);

// --- Case --------------------------------------------------------------------

// Full lower-case mapping of the whole text (special casings and the
// final-sigma rule included) in the root locale, so "I" becomes "i"
// everywhere and "İ" becomes "i̇" on every machine. Ill-formed UTF-8 is
// replaced by U+FFFD first, so the result is always well-formed.
std::string to_lower_full(std::string_view text);

}  // namespace qb
