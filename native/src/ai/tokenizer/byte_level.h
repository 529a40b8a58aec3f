#pragma once
// The byte-level alphabet: every byte value stands for one printable
// character, so that any UTF-8 text can be spelled with a 256-symbol
// vocabulary that contains no white space or control characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb::byte_level {

// Each byte of `bytes` spelled as its alphabet character (UTF-8), in place
// of what `out` held; `out` keeps its memory from word to word.
void encode_bytes(std::string_view bytes, std::string& out);

// The byte an alphabet character stands for; none for other characters.
std::optional<std::uint8_t> byte_for_char(char32_t cp);

// The GPT-2 word pattern that ByteLevel's use_regex applies.
inline constexpr std::string_view kGpt2Pattern =
    R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";

}  // namespace qb::byte_level
