#include "system/startup_apps.h"

#include <set>

#include "platform/registry_value_text.h"
#include "platform/windows_error.h"
#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

constexpr uint32_t kApprovalEnabled = 2;
constexpr uint32_t kApprovalDisabled = 3;
constexpr uint32_t kLastStandardType = reg_type::kQword;
constexpr uint64_t kFiletimeTicksPerSecond = 10000000ULL;

std::set<std::string> disabled_names(Registry& registry) {
  std::set<std::string> names;
  auto key = registry.open_key(RegistryHive::CurrentUser, kStartupApprovalKey, RegistryAccess::Read);
  if (!key) return names;
  auto values = (*key)->values();
  if (!values) return names;
  for (const auto& v : *values) {
    if (is_disabled_approval(v.value)) names.insert(v.name);
  }
  return names;
}

void append_hive(Registry& registry, RegistryHive hive, const std::set<std::string>& disabled,
                 std::vector<StartupApp>& out) {
  auto key = registry.open_key(hive, kStartupRunKey, RegistryAccess::Read);
  if (!key) return;
  auto values = (*key)->values();
  if (!values) return;
  const std::string location =
      std::string(hive == RegistryHive::LocalMachine ? "HKLM" : "HKCU") + "\\" + kStartupRunKey;
  for (const auto& v : *values) {
    if (v.value.type > kLastStandardType || !is_valid_utf8(v.name)) continue;
    out.push_back(StartupApp{v.name, registry_value_text(v.value.type, v.value.data), location,
                             disabled.count(v.name) == 0});
  }
}

}  // namespace

json to_json(const StartupApp& app) {
  return json{{"name", app.name}, {"command", app.command}, {"location", app.location}, {"enabled", app.enabled}};
}

std::vector<StartupApp> list_startup_apps(Registry& registry) {
  const auto disabled = disabled_names(registry);
  std::vector<StartupApp> apps;
  append_hive(registry, RegistryHive::CurrentUser, disabled, apps);
  append_hive(registry, RegistryHive::LocalMachine, disabled, apps);
  return apps;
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

Result<void> set_startup_app_enabled(Registry& registry, Clock& clock, const std::string& name, bool enable) {
  // Refused before the key is made: a name Windows would not store leaves
  // no trace behind.
  if (!registry_value_name_fits(name)) return windows_error(win_error::kInvalidParameter);
  auto key = registry.open_key(RegistryHive::CurrentUser, kStartupApprovalKey, RegistryAccess::SetValue);
  if (!key) {
    // Explorer creates the key only once something was switched; the open
    // failure itself tells nothing the creation would not.
    key = registry.create_key(RegistryHive::CurrentUser, kStartupApprovalKey, RegistryAccess::AllAccess);
    if (!key) return key.error();
  }
  const auto bytes = startup_approval_bytes(enable, enable ? 0 : clock.filetime_now());
  return (*key)->set_value(name, reg_binary(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

}  // namespace qb
