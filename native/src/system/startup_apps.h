#pragma once
// Programs started at sign-in: the values of the two Run keys, and the
// approval values Explorer keeps beside them, in the same hive. Switching
// an entry writes only its approval value; the Run keys are never touched,
// so a disabled entry can always be switched back on.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "util/json_record.h"
#include "util/result.h"

namespace qb {

inline constexpr const char* kStartupRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kStartupApprovalKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

struct StartupApp {
  std::string name;
  std::string command;
  std::string location;  // "HKCU\Software\...\Run" or "HKLM\..."
  bool enabled = true;
};

// Keys ascending, as entries have always been written.
template <class Visit>
void each_field(const StartupApp& r, Visit&& field) {
  field("command", r.command);
  field("enabled", r.enabled);
  field("location", r.location);
  field("name", r.name);
}

// The HKCU entries, then the HKLM ones, each in enumeration order, each
// enabled or not by the approval value of its own hive. A key that cannot
// be opened or enumerated contributes nothing; never fails.
std::vector<StartupApp> list_startup_apps(Registry& registry);

// The hive of a `location` as list_startup_apps gives it; any other text
// fails with "Unknown startup location: {location}".
Result<RegistryHive> startup_location_hive(const std::string& location);

// Writes the approval value for `name` under `hive` (HKLM needs
// administrator rights), creating the approval key when it cannot be
// opened. The empty name and a name with NUL or another control character
// (has_control_character) fail before anything is written; so does a name
// longer than Windows takes (kMaxRegistryValueNameLength, error 87). A
// name no Run key holds is accepted.
Result<void> set_startup_app_enabled(Registry& registry, Clock& clock, const std::string& name, bool enable,
                                     RegistryHive hive = RegistryHive::CurrentUser);

// The 12 bytes Explorer stores: state 2 (enabled) or 3 (disabled),
// little-endian, then for a disabled entry the FILETIME `now` rounded down
// to a whole second (a time before 1970 counts as 1970), else zeros.
std::array<uint8_t, 12> startup_approval_bytes(bool enable, uint64_t filetime_now);

// A binary approval value whose first byte is odd marks its entry disabled;
// anything else leaves it enabled.
bool is_disabled_approval(const RegistryValue& value);

}  // namespace qb
