#include "platform/registry_value_text.h"

#include <string>

#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

Error dword_error(std::string_view text, const char* reason) {
  return Error("invalid DWORD value '" + std::string(text) + "': " + reason);
}

uint64_t little_endian(const std::vector<uint8_t>& data) {
  uint64_t v = 0;
  for (size_t i = data.size(); i-- > 0;) v = v << 8 | data[i];
  return v;
}

std::string byte_list(const std::vector<uint8_t>& data) {
  std::string out = "[";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out += ", ";
    out += decimal(data[i]);
  }
  return out + "]";
}

std::string utf16_text(const std::vector<uint8_t>& data, bool multi) {
  std::string text = utf16le_to_utf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  while (!text.empty() && text.back() == '\0') text.pop_back();
  if (multi) {
    for (char& c : text) {
      if (c == '\0') c = '\n';
    }
  }
  return text;
}

int digit_value(char c, unsigned base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> registry_string_text(const RegistryValue& value) {
  switch (value.type) {
    case reg_type::kSz:
    case reg_type::kExpandSz:
      return utf16_text(value.data, false);
    case reg_type::kMultiSz:
      return utf16_text(value.data, true);
    default:
      return std::nullopt;
  }
}

std::string registry_value_text(uint32_t type, const std::vector<uint8_t>& data) {
  switch (type) {
    case reg_type::kSz:
    case reg_type::kExpandSz:
      return utf16_text(data, false);
    case reg_type::kMultiSz:
      return utf16_text(data, true);
    case reg_type::kDword:
      return data.size() == 4 ? decimal(little_endian(data)) : byte_list(data);
    case reg_type::kQword:
      return data.size() == 8 ? decimal(little_endian(data)) : byte_list(data);
    default:
      return byte_list(data);
  }
}

std::optional<std::string> tweak_value_text(const RegistryValue& value) {
  const std::vector<uint8_t>& d = value.data;
  switch (value.type) {
    case reg_type::kDword:
      if (d.size() != 4) return std::nullopt;
      return std::to_string(uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16 |
                            uint32_t{d[3]} << 24);
    case reg_type::kDwordBigEndian:
      if (d.size() != 4) return std::nullopt;
      return std::to_string(uint32_t{d[3]} | uint32_t{d[2]} << 8 | uint32_t{d[1]} << 16 |
                            uint32_t{d[0]} << 24);
    default:
      // Strings as every reader of the program decodes them; other types
      // have no text.
      return registry_string_text(value);
  }
}

Result<uint32_t> parse_dword_text(std::string_view text) {
  std::string_view digits = text;
  unsigned base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  } else if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.empty()) return dword_error(text, "invalid digit found in string");
  }
  if (digits.empty()) return dword_error(text, "cannot parse integer from empty string");
  uint64_t number = 0;
  bool too_large = false;
  for (char c : digits) {
    const int d = digit_value(c, base);
    if (d < 0) return dword_error(text, "invalid digit found in string");
    if (!too_large) {
      number = number * base + static_cast<unsigned>(d);
      too_large = number > UINT32_MAX;
    }
  }
  if (too_large) return dword_error(text, "number too large to fit in target type");
  return static_cast<uint32_t>(number);
}

Result<RegistryValue> registry_value_from_text(std::string_view type_name, std::string_view text) {
  if (type_name != "REG_DWORD") return reg_sz(std::string(text));
  Result<uint32_t> number = parse_dword_text(text);
  if (!number) return number.error();
  return reg_dword(*number);
}

}  // namespace qb
