#include "system/startup_apps.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/windows_error.h"
#include "support/platform_fakes.h"
#include "support/sim_test_machine.h"

namespace qb {
namespace {

using test::FakeClock;
using test::FaultInjectingRegistry;
using test::RegistryOp;
using test::SimTestMachine;

// 2024-01-01 00:00:00 UTC as a FILETIME.
constexpr uint64_t kNewYear2024 = 133485408000000000ULL;

std::vector<uint8_t> bytes_of(const std::array<uint8_t, 12>& a) { return {a.begin(), a.end()}; }

TEST(StartupApprovalBytes, DisabledCarriesTheWholeSecondEnabledCarriesZeros) {
  EXPECT_EQ(bytes_of(startup_approval_bytes(false, kNewYear2024 + 7000000)),
            (std::vector<uint8_t>{3, 0, 0, 0, 0x00, 0xc0, 0x89, 0x76, 0x45, 0x3c, 0xda, 0x01}));
  EXPECT_EQ(bytes_of(startup_approval_bytes(true, kNewYear2024 + 7000000)),
            (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // A clock before 1970 stamps 1970-01-01 00:00:00.
  EXPECT_EQ(bytes_of(startup_approval_bytes(false, 5)),
            (std::vector<uint8_t>{3, 0, 0, 0, 0x00, 0x80, 0x3e, 0xd5, 0xde, 0xb1, 0x9d, 0x01}));
}

TEST(StartupApproval, OnlyABinaryValueWithAnOddFirstByteDisables) {
  struct Case {
    RegistryValue value;
    bool disabled;
  };
  const Case cases[] = {
      {reg_binary({3, 0, 0, 0}), true},       {reg_binary({7}), true},
      {reg_binary({2, 0, 0, 0}), false},      {reg_binary({6, 0}), false},
      {reg_binary({}), false},                {reg_dword(3), false},
      {RegistryValue{reg_type::kNone, {3}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_disabled_approval(c.value), c.disabled) << c.value.type << " first byte "
                                                         << (c.value.data.empty() ? -1 : c.value.data[0]);
  }
}

class StartupAppsTest : public ::testing::Test {
 protected:
  void run_value(RegistryHive hive, const std::string& name, const RegistryValue& v) {
    sim.set_value(hive, kStartupRunKey, name, v);
  }
  void approval(const std::string& name, const RegistryValue& v) {
    sim.set_value(RegistryHive::CurrentUser, kStartupApprovalKey, name, v);
  }
  Registry& registry() { return *sim.machine().registry; }

  SimTestMachine sim;
};

TEST_F(StartupAppsTest, ListsUserEntriesThenMachineEntriesWithTheirApproval) {
  run_value(RegistryHive::CurrentUser, "Discord", reg_sz("Update.exe --processStart Discord.exe"));
  run_value(RegistryHive::CurrentUser, "Steam", reg_sz("steam.exe -silent"));
  run_value(RegistryHive::CurrentUser, "Odd", RegistryValue{20, {1}});  // not a standard type: skipped
  run_value(RegistryHive::LocalMachine, "SecurityHealth", reg_expand_sz("%windir%\\system32\\SecurityHealthSystray.exe"));
  run_value(RegistryHive::LocalMachine, "Steam", reg_sz("steam.exe"));
  run_value(RegistryHive::LocalMachine, "Vendor", reg_sz("vendor.exe"));
  approval("Steam", reg_binary({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  approval("Discord", reg_dword(3));
  // Each hive's entries answer to the approval beside them only.
  sim.set_value(RegistryHive::LocalMachine, kStartupApprovalKey, "Vendor", reg_binary({3, 0, 0, 0}));
  approval("Vendor", reg_binary({2, 0, 0, 0}));

  const auto apps = list_startup_apps(registry());
  ASSERT_EQ(apps.size(), 5u);
  const std::string hkcu = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string hklm = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  EXPECT_EQ(json(record_json(apps[0])), (json{{"name", "Discord"}, {"command", "Update.exe --processStart Discord.exe"},
                                    {"location", hkcu}, {"enabled", true}}));
  EXPECT_EQ(apps[1].name, "Steam");
  EXPECT_FALSE(apps[1].enabled);
  EXPECT_EQ(apps[2].command, "%windir%\\system32\\SecurityHealthSystray.exe");
  EXPECT_EQ(apps[2].location, hklm);
  EXPECT_EQ(apps[3].name, "Steam");
  EXPECT_EQ(apps[3].location, hklm);
  EXPECT_TRUE(apps[3].enabled);  // the user's approval does not reach it
  EXPECT_EQ(apps[4].name, "Vendor");
  EXPECT_FALSE(apps[4].enabled);

  for (const std::string& location : {hkcu, hklm}) {
    auto hive = startup_location_hive(location);
    ASSERT_TRUE(hive.ok()) << location;
    EXPECT_EQ(*hive, location == hklm ? RegistryHive::LocalMachine : RegistryHive::CurrentUser);
  }
  EXPECT_EQ(startup_location_hive("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce").error_text(),
            "Unknown startup location: HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
}

// An entry of the whole machine starts for every user until the approval
// under HKLM says otherwise: the user's own approval does not stop it.
TEST_F(StartupAppsTest, AMachineEntryIsSwitchedUnderHklmWithAdministratorRightsOnly) {
  run_value(RegistryHive::LocalMachine, "Vendor", reg_sz("vendor.exe"));
  FakeClock clock;
  auto value_in = [&](RegistryHive hive) -> std::optional<RegistryValue> {
    auto key = registry().open_key(hive, kStartupApprovalKey, RegistryAccess::Read);
    if (!key) return std::nullopt;
    auto v = (*key)->query_value("Vendor");
    return v ? std::optional(*v) : std::nullopt;
  };

  sim.set_elevated(false);
  auto refused = set_startup_app_enabled(registry(), clock, "Vendor", false, RegistryHive::LocalMachine);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "Access is denied. (os error 5)");
  EXPECT_FALSE(value_in(RegistryHive::LocalMachine));
  EXPECT_TRUE(list_startup_apps(registry())[0].enabled);

  sim.set_elevated(true);
  ASSERT_TRUE(set_startup_app_enabled(registry(), clock, "Vendor", false, RegistryHive::LocalMachine).ok());
  EXPECT_EQ(value_in(RegistryHive::LocalMachine), reg_binary({3, 0, 0, 0, 0x00, 0xc0, 0x89, 0x76, 0x45, 0x3c, 0xda, 0x01}));
  EXPECT_FALSE(value_in(RegistryHive::CurrentUser));
  EXPECT_FALSE(list_startup_apps(registry())[0].enabled);
}

// The system cuts a value name at its first NUL, and the empty name is the
// key's default value: either would switch something other than was asked.
TEST_F(StartupAppsTest, EmptyNamesAndNamesWithControlCharactersWriteNothing) {
  run_value(RegistryHive::CurrentUser, "Victim", reg_sz("victim.exe"));
  FakeClock clock;
  const struct {
    std::string name;
    const char* error;
  } cases[] = {
      {"", "Startup entry name must not be empty"},
      {std::string("Victim\0Else", 11), "Startup entry name must not contain control characters"},
      {"Victim\r\n", "Startup entry name must not contain control characters"},
      {"Vic\ttim", "Startup entry name must not contain control characters"},
      {"Victim\x7f", "Startup entry name must not contain control characters"},
      {"Victim\xC2\x85", "Startup entry name must not contain control characters"},
  };
  for (const auto& c : cases) {
    auto done = set_startup_app_enabled(registry(), clock, c.name, false);
    ASSERT_FALSE(done.ok()) << c.error;
    EXPECT_EQ(done.error_text(), c.error);
  }
  EXPECT_FALSE(registry().open_key(RegistryHive::CurrentUser, kStartupApprovalKey, RegistryAccess::Read).ok());
  EXPECT_TRUE(list_startup_apps(registry())[0].enabled);
  // Spaces and other printable text are names like any other.
  EXPECT_TRUE(set_startup_app_enabled(registry(), clock, " ", false).ok());
}

TEST_F(StartupAppsTest, SwitchingCreatesTheApprovalKeyAndWritesTheValue) {
  run_value(RegistryHive::CurrentUser, "OneDrive", reg_sz("OneDrive.exe /background"));
  ASSERT_TRUE(list_startup_apps(registry())[0].enabled);

  FakeClock clock;  // 2024-01-01 00:00:00
  clock.advance(std::chrono::milliseconds(700));
  ASSERT_TRUE(set_startup_app_enabled(registry(), clock, "OneDrive", false).ok());
  auto key = registry().open_key(RegistryHive::CurrentUser, kStartupApprovalKey, RegistryAccess::Read);
  ASSERT_TRUE(key.ok());
  auto written = (*key)->query_value("OneDrive");
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, reg_binary({3, 0, 0, 0, 0x00, 0xc0, 0x89, 0x76, 0x45, 0x3c, 0xda, 0x01}));
  EXPECT_FALSE(list_startup_apps(registry())[0].enabled);

  ASSERT_TRUE(set_startup_app_enabled(registry(), clock, "OneDrive", true).ok());
  EXPECT_EQ(*(*key)->query_value("OneDrive"), reg_binary({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(list_startup_apps(registry())[0].enabled);

  // A name no Run key holds is written all the same.
  ASSERT_TRUE(set_startup_app_enabled(registry(), clock, "NotInstalled", false).ok());
  EXPECT_TRUE((*key)->query_value("NotInstalled").ok());
}

TEST_F(StartupAppsTest, ANameLongerThanWindowsTakesIsRefusedAndWritesNothing) {
  // Counted in UTF-16 units: "\u00e9" is one unit in two bytes, an emoji two
  // units in four bytes.
  const std::string emoji = "\xF0\x9F\x98\x80";
  auto repeat = [](const std::string& piece, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    std::string name;
    bool taken;
  };
  const Case cases[] = {
      {std::string(16383, 'a'), true},
      {repeat("\xC3\xA9", 16383), true},
      {repeat(emoji, 8191) + "a", true},
      {std::string(16384, 'a'), false},
      {repeat(emoji, 8192), false},
      {std::string(1 << 20, 'a'), false},
  };
  FakeClock clock;
  for (const auto& c : cases) {
    SimTestMachine fresh;
    auto done = set_startup_app_enabled(*fresh.machine().registry, clock, c.name, false);
    EXPECT_EQ(done.ok(), c.taken) << c.name.size() << " bytes";
    const bool key_made =
        fresh.machine().registry->open_key(RegistryHive::CurrentUser, kStartupApprovalKey, RegistryAccess::Read).ok();
    EXPECT_EQ(key_made, c.taken) << c.name.size() << " bytes";
    if (!c.taken) {
      EXPECT_EQ(done.error_text(), "The parameter is incorrect. (os error 87)");
    }
  }
  // The simulated registry refuses such a name from any caller, as Windows does.
  auto key = registry().create_key(RegistryHive::CurrentUser, "Software\\Test", RegistryAccess::AllAccess);
  ASSERT_TRUE(key.ok());
  const std::string too_long(16384, 'b');
  EXPECT_EQ((*key)->set_value(too_long, reg_dword(1)).error_text(), "The parameter is incorrect. (os error 87)");
  EXPECT_EQ((*key)->query_value(too_long).error_text(), "The parameter is incorrect. (os error 87)");
  EXPECT_EQ((*key)->delete_value(too_long).error_text(), "The parameter is incorrect. (os error 87)");
}

TEST_F(StartupAppsTest, FailedCreationOrWriteIsTheError) {
  auto faulty = std::make_shared<FaultInjectingRegistry>(sim.machine().registry);
  FakeClock clock;
  faulty->fail_next(RegistryOp::CreateKey, windows_error(win_error::kAccessDenied));
  auto created = set_startup_app_enabled(*faulty, clock, "OneDrive", false);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error_text(), "Access is denied. (os error 5)");

  faulty->fail_next(RegistryOp::SetValue, windows_error(win_error::kInvalidParameter));
  auto written = set_startup_app_enabled(*faulty, clock, "OneDrive", false);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error_text(), "The parameter is incorrect. (os error 87)");
}

}  // namespace
}  // namespace qb
