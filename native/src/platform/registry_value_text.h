#pragma once
// Registry values as text, written once for every reader: the startup
// entries, the system's names (processor, operating system, GPU, BIOS) and
// the tweaks, whose values travel as text both ways (numbers as unsigned
// decimal digits, strings as themselves).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "util/result.h"

namespace qb {

// A string value's text: REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ decoded from
// UTF-16LE (an odd last byte ignored, unpaired surrogates become U+FFFD),
// trailing NULs removed, the NULs left in a MULTI_SZ become line feeds;
// environment references stay unexpanded. None for any other type.
std::optional<std::string> registry_string_text(const RegistryValue& value);

// The text form of any value: strings as registry_string_text, a 4-byte
// DWORD and an 8-byte QWORD (little-endian) in decimal, everything else,
// numbers of the wrong width among them, as its bytes: "[1, 2]".
std::string registry_value_text(uint32_t type, const std::vector<uint8_t>& data);

// The text of a value as a tweak sees it: a 4-byte DWORD (either byte order)
// as decimal digits; REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ decoded from
// UTF-16 (lone surrogates become U+FFFD) without trailing NULs, the NULs
// between multi-string items becoming line feeds. None for anything else:
// other types, DWORDs of the wrong size.
std::optional<std::string> tweak_value_text(const RegistryValue& value);

// An unsigned 32-bit decimal number: optional "+", then digits only. A "0x"
// prefix selects hexadecimal digits instead (such text only arrives when a
// string value was recorded where a number belongs). Errors are
// "invalid DWORD value '{text}': {reason}".
Result<uint32_t> parse_dword_text(std::string_view text);

// The value a tweak write stores: exactly "REG_DWORD" makes a DWORD from the
// number text, every other type name stores the text as REG_SZ.
Result<RegistryValue> registry_value_from_text(std::string_view type_name, std::string_view text);

}  // namespace qb
