#include "platform/registry.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

void append_utf16le(std::vector<uint8_t>& out, const std::string& utf8) {
  for (char16_t u : utf8_to_utf16(utf8)) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

bool registry_value_name_fits(const std::string& utf8) {
  // A UTF-16 unit never stands for fewer bytes than one, so a short text
  // needs no decoding.
  if (utf8.size() <= kMaxRegistryValueNameLength) return true;
  return utf8_to_utf16(utf8).size() <= kMaxRegistryValueNameLength;
}

RegistryValue reg_dword(uint32_t v) {
  return {reg_type::kDword,
          {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
           static_cast<uint8_t>(v >> 24)}};
}

RegistryValue reg_qword(uint64_t v) {
  RegistryValue out{reg_type::kQword, {}};
  for (int i = 0; i < 8; ++i) out.data.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

RegistryValue reg_sz(const std::string& utf8) {
  RegistryValue out{reg_type::kSz, {}};
  append_utf16le(out.data, utf8);
  return out;
}

RegistryValue reg_expand_sz(const std::string& utf8) {
  RegistryValue out = reg_sz(utf8);
  out.type = reg_type::kExpandSz;
  return out;
}

RegistryValue reg_multi_sz(const std::vector<std::string>& items) {
  RegistryValue out{reg_type::kMultiSz, {}};
  for (const auto& item : items) append_utf16le(out.data, item);
  out.data.push_back(0);
  out.data.push_back(0);
  return out;
}

RegistryValue reg_binary(std::vector<uint8_t> bytes) { return {reg_type::kBinary, std::move(bytes)}; }

const char* registry_hive_name(RegistryHive hive) {
  return hive == RegistryHive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

}  // namespace qb
