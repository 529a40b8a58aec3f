#pragma once
// The Windows registry: the HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER trees.
//
// Contracts shared by every implementation:
// - Key paths are backslash-separated sub-keys relative to the hive, without
//   a leading backslash ("SYSTEM\CurrentControlSet\Control"). An empty path
//   names the hive's root. Key and value names are UTF-8 and compared without
//   regard to letter case; the case they were created with is kept and
//   reported. The empty value name is the key's default value.
// - Values keep their type number and raw bytes for every type; nothing is
//   converted on the way in or out (a REG_SZ is UTF-16LE with its NUL).
// - Every failure is a Windows error from windows_error.h, its text and its
//   kind: error 2 ("The system cannot find the file specified.", NotFound)
//   means the key or the value does not exist; error 5 (AccessDenied) means
//   access is denied. Callers decide on the kind, never on the text.
// - Several threads may use one Registry and its keys at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/result.h"

namespace qb {

enum class RegistryHive { LocalMachine, CurrentUser };

// The access a key is opened with, as KEY_READ, KEY_SET_VALUE and
// KEY_ALL_ACCESS ask for it. A key opened for Read refuses changes with
// error 5; one opened for SetValue refuses enumeration with error 5.
enum class RegistryAccess { Read, SetValue, AllAccess };

namespace reg_type {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kSz = 1;
inline constexpr uint32_t kExpandSz = 2;
inline constexpr uint32_t kBinary = 3;
inline constexpr uint32_t kDword = 4;
inline constexpr uint32_t kDwordBigEndian = 5;
inline constexpr uint32_t kLink = 6;
inline constexpr uint32_t kMultiSz = 7;
inline constexpr uint32_t kResourceList = 8;
inline constexpr uint32_t kQword = 11;
}  // namespace reg_type

struct RegistryValue {
  uint32_t type = reg_type::kNone;
  std::vector<uint8_t> data;

  bool operator==(const RegistryValue&) const = default;
};

struct NamedRegistryValue {
  std::string name;
  RegistryValue value;
};

// Builders for the common types, so callers and tests need not spell bytes.
RegistryValue reg_dword(uint32_t v);
RegistryValue reg_qword(uint64_t v);
RegistryValue reg_sz(const std::string& utf8);         // UTF-16LE plus one NUL
RegistryValue reg_expand_sz(const std::string& utf8);  // same bytes, type 2
RegistryValue reg_multi_sz(const std::vector<std::string>& items);  // each NUL-ended, then a final NUL
RegistryValue reg_binary(std::vector<uint8_t> bytes);

// An open key. It stays usable after the Registry that made it has been
// dropped. Closing is destruction.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // The value's type and whole data. Error 2 when the key has no such value.
  virtual Result<RegistryValue> query_value(const std::string& name) = 0;

  // Creates or replaces the value. REQUIRES: the key was opened with
  // SetValue or AllAccess (else error 5).
  virtual Result<void> set_value(const std::string& name, const RegistryValue& value) = 0;

  // Error 2 when the key has no such value. REQUIRES: SetValue or AllAccess.
  virtual Result<void> delete_value(const std::string& name) = 0;

  // Direct sub-keys, ordered by name without regard to case (the order
  // RegEnumKeyExW gives on a real hive). REQUIRES: Read or AllAccess.
  virtual Result<std::vector<std::string>> sub_key_names() = 0;

  // Every value with its data, in the order the values were first created
  // (the order RegEnumValueW gives). REQUIRES: Read or AllAccess.
  virtual Result<std::vector<NamedRegistryValue>> values() = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens an existing key. Error 2 when the key does not exist; error 5 when
  // the access is refused (e.g. SetValue under HKLM without elevation).
  // Nothing is created.
  virtual Result<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive, const std::string& path,
                                                        RegistryAccess access) = 0;

  // Opens the key, creating it and every missing key above it first, as
  // RegCreateKeyExW with REG_OPTION_NON_VOLATILE does. Keys created before a
  // failure stay. Error 5 when writing under the hive is refused.
  virtual Result<std::unique_ptr<RegistryKey>> create_key(RegistryHive hive, const std::string& path,
                                                          RegistryAccess access) = 0;
};

// The longest value name Windows takes, in UTF-16 units. A longer name is
// refused with error 87 by every implementation, so a name that came from a
// page cannot grow the registry (or the simulated one's file) without end.
inline constexpr size_t kMaxRegistryValueNameLength = 16383;
// Whether `utf8` is within kMaxRegistryValueNameLength UTF-16 units.
bool registry_value_name_fits(const std::string& utf8);

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
const char* registry_hive_name(RegistryHive hive);

}  // namespace qb
