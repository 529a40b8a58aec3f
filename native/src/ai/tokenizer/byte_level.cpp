#include "ai/tokenizer/byte_level.h"

#include <algorithm>
#include <array>

#include "util/unicode_text.h"

namespace qb::byte_level {

namespace {

struct Tables {
  std::array<char32_t, 256> char_of_byte{};
  // Each character's UTF-8, one or two bytes.
  std::array<std::array<char, 2>, 256> text_of_byte{};
  std::array<std::uint8_t, 256> length_of_byte{};
  // Alphabet characters all lie below U+0144.
  std::array<std::int16_t, 0x144> byte_of_char{};
};

const Tables& tables() {
  static const Tables t = [] {
    Tables out;
    out.byte_of_char.fill(-1);
    // Printable Latin-1 bytes keep their own code point; the rest are moved
    // past U+00FF in byte order.
    auto keeps_own = [](int b) { return (b >= '!' && b <= '~') || (b >= 0xA1 && b <= 0xAC) || (b >= 0xAE && b <= 0xFF); };
    char32_t next_shifted = 256;
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = keeps_own(b) ? static_cast<char32_t>(b) : next_shifted++;
      out.char_of_byte[b] = cp;
      std::string text;
      append_utf8(text, cp);
      std::copy(text.begin(), text.end(), out.text_of_byte[b].begin());
      out.length_of_byte[b] = static_cast<std::uint8_t>(text.size());
      out.byte_of_char[cp] = static_cast<std::int16_t>(b);
    }
    return out;
  }();
  return t;
}

}  // namespace

void encode_bytes(std::string_view bytes, std::string& out) {
  const Tables& t = tables();
  out.resize(bytes.size() * 2);
  char* at = out.data();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    at[0] = t.text_of_byte[b][0];
    at[1] = t.text_of_byte[b][1];
    at += t.length_of_byte[b];
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

std::optional<std::uint8_t> byte_for_char(char32_t cp) {
  const Tables& t = tables();
  if (cp >= t.byte_of_char.size() || t.byte_of_char[cp] < 0) return std::nullopt;
  return static_cast<std::uint8_t>(t.byte_of_char[cp]);
}

}  // namespace qb::byte_level
