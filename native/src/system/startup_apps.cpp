#include "system/startup_apps.h"

#include <set>

#include "platform/registry_value_text.h"
#include "platform/windows_error.h"
#include "util/name_text.h"
#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

constexpr uint32_t kApprovalEnabled = 2;
constexpr uint32_t kApprovalDisabled = 3;
constexpr uint32_t kLastStandardType = reg_type::kQword;
constexpr uint64_t kFiletimeTicksPerSecond = 10000000ULL;

std::set<std::string> disabled_names(Registry& registry, RegistryHive hive) {
  std::set<std::string> names;
  auto key = registry.open_key(hive, kStartupApprovalKey, RegistryAccess::Read);
  if (!key) return names;
  auto values = (*key)->values();
  if (!values) return names;
  for (const auto& v : *values) {
    if (is_disabled_approval(v.value)) names.insert(v.name);
  }
  return names;
}

std::string startup_location(RegistryHive hive) {
  return std::string(hive == RegistryHive::LocalMachine ? "HKLM" : "HKCU") + "\\" + kStartupRunKey;
}

// Explorer reads the approval of a Run entry beside it, in the same hive:
// an entry of the whole machine is switched under HKLM, one of the user
// under HKCU.
void append_hive(Registry& registry, RegistryHive hive, std::vector<StartupApp>& out) {
  auto key = registry.open_key(hive, kStartupRunKey, RegistryAccess::Read);
  if (!key) return;
  auto values = (*key)->values();
  if (!values) return;
  const auto disabled = disabled_names(registry, hive);
  const std::string location = startup_location(hive);
  for (const auto& v : *values) {
    if (v.value.type > kLastStandardType || !is_valid_utf8(v.name)) continue;
    out.push_back(StartupApp{v.name, registry_value_text(v.value.type, v.value.data), location,
                             disabled.count(v.name) == 0});
  }
}

}  // namespace

std::vector<StartupApp> list_startup_apps(Registry& registry) {
  std::vector<StartupApp> apps;
  append_hive(registry, RegistryHive::CurrentUser, apps);
  append_hive(registry, RegistryHive::LocalMachine, apps);
  return apps;
}

Result<RegistryHive> startup_location_hive(const std::string& location) {
  for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
    if (location == startup_location(hive)) return hive;
  }
  return Error("Unknown startup location: " + echoed_name(location));
}

std::array<uint8_t, 12> startup_approval_bytes(bool enable, uint64_t filetime_now) {
  std::array<uint8_t, 12> bytes{};
  const uint32_t state = enable ? kApprovalEnabled : kApprovalDisabled;
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(state >> (8 * i));
  if (enable) return bytes;
  uint64_t stamp = kFiletimeUnixEpoch;
  if (filetime_now > kFiletimeUnixEpoch) {
    stamp += (filetime_now - kFiletimeUnixEpoch) / kFiletimeTicksPerSecond * kFiletimeTicksPerSecond;
  }
  for (int i = 0; i < 8; ++i) bytes[4 + i] = static_cast<uint8_t>(stamp >> (8 * i));
  return bytes;
}

bool is_disabled_approval(const RegistryValue& value) {
  return value.type == reg_type::kBinary && !value.data.empty() && (value.data[0] & 1) != 0;
}

Result<void> set_startup_app_enabled(Registry& registry, Clock& clock, const std::string& name, bool enable,
                                     RegistryHive hive) {
  // Refused before the key is made, so nothing is left behind. The empty
  // name would be the key's default value, and the system cuts a name at a
  // NUL, so "Victim\0Else" would switch the entry "Victim". The length is
  // the registry's own bound, not check_name's: a Run value may carry any
  // name Windows stores, and each listed entry must stay switchable.
  if (name.empty()) return Error("Startup entry name must not be empty");
  if (has_control_character(name)) return Error("Startup entry name must not contain control characters");
  if (!registry_value_name_fits(name)) return windows_error(win_error::kInvalidParameter);
  auto key = registry.open_key(hive, kStartupApprovalKey, RegistryAccess::SetValue);
  if (!key) {
    // Explorer creates the key only once something was switched; the open
    // failure itself tells nothing the creation would not.
    key = registry.create_key(hive, kStartupApprovalKey, RegistryAccess::AllAccess);
    if (!key) return key.error();
  }
  const auto bytes = startup_approval_bytes(enable, enable ? 0 : clock.filetime_now());
  return (*key)->set_value(name, reg_binary(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

}  // namespace qb
