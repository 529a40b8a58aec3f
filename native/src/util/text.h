#pragma once
// Byte-level text helpers shared by every module: ASCII case, quoting for
// messages, decimal numbers. Anything that reads UTF-8 or Unicode lives in
// util/unicode_text.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// The text in double quotes with JSON-style escapes (\" \\ \n \r \t \b \f and
// \u00XX for other control characters); other characters stay as they are.
std::string quote_text(std::string_view text);

// ASCII letters lowered; all other bytes unchanged.
std::string ascii_lower(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);

// Whether `part` occurs anywhere in `text`.
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The pieces of `text` between bytes from `separators`, empty pieces left
// out: `\a\\b\` split at `\` is {"a", "b"}.
std::vector<std::string> split_nonempty(std::string_view text, std::string_view separators);

// Decimal text of an unsigned number (for builders without std::format).
std::string decimal(uint64_t value);

// A count with its noun, singular for exactly one: counted(1, "tweak",
// "tweaks") is "1 tweak", counted(0, ...) "0 tweaks".
std::string counted(uint64_t n, std::string_view one, std::string_view many);

// 64-bit FNV-1a of the bytes as 16 lower-case hex digits: a name that
// changes with the content (cache validators, versioned addresses), not a
// secret.
std::string fnv1a_hex(std::string_view bytes);

}  // namespace qb
