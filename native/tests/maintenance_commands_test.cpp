// The services, startup and cleanup commands end to end on a fresh
// simulated machine.
#include <gtest/gtest.h>

#include "support/sim_command_app.h"
#include "system/disk_cleanup.h"

namespace qb {
namespace {

using test::SimCommandApp;
using test::SimTestMachineOptions;

// Scans in order and returns a copy of the first element whose key field equals value, so a
// duplicated name resolves to the earliest entry; with no match it returns a null json.
json find_by(const json& list, const char* key, const std::string& value) {
  for (const auto& e : list) {
    if (e[key] == value) return e;
  }
  return json();
}

// The seeded machine lists 27 services. Stopping and then disabling the print spooler shows in the
// next listing. A later start is refused because the service is disabled.
TEST(MaintenanceCommands, StoppingAServiceChangesTheList) {
  SimCommandApp app(test::seeded_machine());
  const json before = app.ok("get_services");
  ASSERT_EQ(before.size(), 27u);
  EXPECT_EQ(find_by(before, "Name", "Spooler"),
            (json{{"DisplayName", "Print Spooler"}, {"Name", "Spooler"}, {"StartMode", "Auto"}, {"State", "Running"}}));

  // A successful manage_service returns null json, not a status object, for every action.
  EXPECT_TRUE(app.ok("manage_service", {{"name", "Spooler"}, {"action", "stop"}}).is_null());
  EXPECT_TRUE(app.ok("manage_service", {{"name", "Spooler"}, {"action", "disable"}}).is_null());
  const json after = find_by(app.ok("get_services"), "Name", "Spooler");
  EXPECT_EQ(after["State"], "Stopped");
  EXPECT_EQ(after["StartMode"], "Disabled");

  // The error text is compared whole, including its \r\n pairs, so any change to the wording or
  // line breaks of these messages fails here.
  EXPECT_EQ(app.error("manage_service", {{"name", "Spooler"}, {"action", "start"}}),
            "System error 1058 has occurred.\r\n\r\nThe service cannot be started, either because it is disabled or "
            "because it has no enabled devices associated with it.");
  EXPECT_EQ(app.error("manage_service", {{"name", "NoSuchService"}, {"action", "auto"}}),
            "[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service.");
  // Actions match case-sensitively: "stop" works above, but "Stop" is refused with the command's
  // own message rather than a service-control error code.
  EXPECT_EQ(app.error("manage_service", {{"name", "Spooler"}, {"action", "Stop"}}), "unknown service action: Stop");
}

// Only tasks outside the platform's own set are listed, and the seeded machine has exactly two of
// them.
TEST(MaintenanceCommands, ListsTheTasksThatAreNotWindowsOwn) {
  SimCommandApp app(test::seeded_machine());
  const json tasks = app.ok("get_scheduled_tasks");
  // Microsoft's own tasks outside \\Microsoft (Edge Update, OneDrive) are
  // told by their author or publisher and left out too.
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].dump(),
            R"({"Author":"NVIDIA Corporation","Publisher":"NVIDIA Corporation","State":3,"TaskName":"NvDriverUpdateCheckDaily_{B2FE1952-0186-46C3-BAEC-A80AA35AC5B8}","TaskPath":"\\"})");
  EXPECT_EQ(tasks[1]["Publisher"], "NVIDIA Corporation");
}

// Five startup entries are seeded, and the first comes from the current user's Run key. Disabling
// OneDrive and enabling Steam each flip their listed enabled flag.
TEST(MaintenanceCommands, ADisabledStartupEntryListsAsDisabled) {
  SimCommandApp app(test::seeded_machine());
  json apps = app.ok("get_startup_apps");
  ASSERT_EQ(apps.size(), 5u);
  EXPECT_EQ(apps[0]["location"], "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  EXPECT_FALSE(find_by(apps, "name", "Steam")["enabled"].get<bool>());
  EXPECT_TRUE(find_by(apps, "name", "OneDrive")["enabled"].get<bool>());

  EXPECT_TRUE(app.ok("manage_startup_app", {{"name", "OneDrive"}, {"enable", false}}).is_null());
  EXPECT_TRUE(app.ok("manage_startup_app", {{"name", "Steam"}, {"enable", true}}).is_null());
  apps = app.ok("get_startup_apps");
  EXPECT_FALSE(find_by(apps, "name", "OneDrive")["enabled"].get<bool>());
  EXPECT_TRUE(find_by(apps, "name", "Steam")["enabled"].get<bool>());
  // A string given for enable must fail; only the failure is required, not its message.
  app.error("manage_startup_app", {{"name", "OneDrive"}, {"enable", "no"}});
}

// The command names the entry's location as listed; a name that would reach
// another value than it says is refused before any write.
TEST(MaintenanceCommands, StartupSwitchesGoToTheEntrysOwnHiveUnderItsExactName) {
  // The Vendor value is written straight into the machine-wide Run key through the simulator, so
  // the command has never seen it before.
  SimCommandApp app(test::seeded_machine());
  const std::string hklm = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  app.sim().set_value(RegistryHive::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vendor",
                      reg_sz("vendor.exe"));
  // True only when the StartupApproved\Run key opens in that hive and holds a value of that name.
  // This shows which hive a disable wrote its marker to.
  auto approval = [&](RegistryHive hive, const std::string& name) {
    auto key = app.sim().machine().registry->open_key(
        hive, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run", RegistryAccess::Read);
    return key && (*key)->query_value(name).ok();
  };
  // Because the location is given as the full listed HKLM path, the disable marker lands in HKLM,
  // and the current user's hive stays untouched.
  EXPECT_TRUE(app.ok("manage_startup_app", {{"name", "Vendor"}, {"enable", false}, {"location", hklm}}).is_null());
  EXPECT_TRUE(approval(RegistryHive::LocalMachine, "Vendor"));
  EXPECT_FALSE(approval(RegistryHive::CurrentUser, "Vendor"));
  json vendor;
  for (const auto& e : app.ok("get_startup_apps")) {
    if (e["name"] == "Vendor") vendor = e;
  }
  EXPECT_EQ(vendor["location"], hklm);
  EXPECT_FALSE(vendor["enabled"].get<bool>());

  // Without elevation, the write to HKLM fails with the OS access error. A bare "HKLM" is not an
  // accepted location, because it must be the full path that the listing shows.
  app.sim().set_elevated(false);
  EXPECT_EQ(app.error("manage_startup_app", {{"name", "Vendor"}, {"enable", true}, {"location", hklm}}),
            "Access is denied. (os error 5)");
  EXPECT_EQ(app.error("manage_startup_app", {{"name", "Vendor"}, {"enable", true}, {"location", "HKLM"}}),
            "Unknown startup location: HKLM");

  const bool steam_disabled = !find_by(app.ok("get_startup_apps"), "name", "Steam")["enabled"].get<bool>();
  ASSERT_TRUE(steam_disabled);
  // The explicit length of 10 keeps the embedded NUL, so the name is not cut to "Steam". It is
  // refused before any write, which is why Steam stays disabled below.
  EXPECT_EQ(app.error("manage_startup_app", {{"name", std::string("Steam\0Else", 10)}, {"enable", true}}),
            "Startup entry name must not contain control characters");
  EXPECT_EQ(app.error("manage_startup_app", {{"name", ""}, {"enable", true}}), "Startup entry name must not be empty");
  EXPECT_FALSE(find_by(app.ok("get_startup_apps"), "name", "Steam")["enabled"].get<bool>());
  // The empty name also must not leave an empty-named approval value behind.
  EXPECT_FALSE(approval(RegistryHive::CurrentUser, ""));
}

TEST(MaintenanceCommands, CleanupFreesWhatTheEstimatesShowed) {
  SimCommandApp app(test::seeded_machine());
  const json before = app.ok("get_cleanup_estimates");
  // There are nine keys: eight measurable categories plus kNotMeasuredKey, which lists folders
  // that could not be sized.
  ASSERT_EQ(before.size(), 9u);
  // Every folder the seeded machine names is measured.
  EXPECT_EQ(before[kNotMeasuredKey], json::array());
  uint64_t total = 0;
  std::vector<std::string> ids;
  // Sums every measured category and collects their ids, skipping the not-measured list.
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (it.key() == kNotMeasuredKey) continue;
    EXPECT_GT(it->get<uint64_t>(), 0u) << it.key();
    total += it->get<uint64_t>();
    ids.push_back(it.key());
  }
  // 744957 + 240265 = 985222 bytes. Each of the two seeded temp folders is counted once, even if
  // more than one path reaches it.
  EXPECT_EQ(before["temp_files"], 744957 + 240265);  // the two seeded temp folders, each once

  // A list naming an unknown category is refused whole: nothing is deleted.
  EXPECT_EQ(app.error("run_cleanup", {{"categories", {"temp_files", "browser_cache"}}}),
            "Unknown cleanup category: browser_cache");
  // The estimates are unchanged after the refused run, which proves no category was cleaned before
  // the unknown name was rejected.
  EXPECT_EQ(app.ok("get_cleanup_estimates"), before);

  // The freed space must equal the summed estimates exactly. There is one cleaned item per
  // category, giving 8.
  const json result = app.ok("run_cleanup", {{"categories", ids}});
  EXPECT_EQ(result["freedSpace"], total);
  EXPECT_EQ(result["cleanedItems"].size(), 8u);
  EXPECT_TRUE(result["errors"].empty());
  EXPECT_TRUE(result["notRemoved"].empty());

  const json after = app.ok("get_cleanup_estimates");
  // After the cleanup, every measured category reports 0 bytes.
  for (auto it = after.begin(); it != after.end(); ++it) {
    if (it.key() != kNotMeasuredKey) EXPECT_EQ(*it, 0) << it.key();
  }
  // A single string given where a list of categories is expected must be refused.
  app.error("run_cleanup", {{"categories", "logs"}});
}

}  // namespace
}  // namespace qb
