/*
 * Tests two things: the text edit that switches off SwapEffectUpgradeEnable inside a
 * semicolon-separated list of DirectX settings, and the recorded switch that writes the result to
 * the current user's registry. The fixture gives each test its own simulated machine, migrated
 * database, quiet console and change lock. Each call to the switch gets them bundled into a
 * TweakWorkplace. The switch tests then read the stored text back and list the history rows, so
 * each call's registry write and history record are checked together, including rollback and a
 * failed write.
 */
#include <gtest/gtest.h>

#include "support/history_rows.h"

#include <set>

#include "support/migrated_database.h"
#include "support/platform_fakes.h"
#include "support/sim_test_machine.h"
#include "tweaks/fullscreen_optimizations.h"
#include "tweaks/optimisation_history.h"
#include "tweaks/recorded_tweak_change.h"
#include "tweaks/registry_access.h"

namespace qb {
namespace {

// Each case gives the stored text before and the text expected after, so the edit is checked for
// adding, replacing, de-duplicating and keeping neighbours.
TEST(FullscreenSettingsText, SetsTheSwapEffectPairAndKeepsTheOthers) {
  struct Case {
    const char* before;
    const char* after;
  };
  // For example "VRROptimizeEnable=1;" keeps its own pair and gets "SwapEffectUpgradeEnable=0;"
  // appended after it, while ";;A=1;;" loses its empty segments.
  const Case cases[] = {
      {"", "SwapEffectUpgradeEnable=0;"},
      {"SwapEffectUpgradeEnable=0;", "SwapEffectUpgradeEnable=0;"},
      {"SwapEffectUpgradeEnable=1;", "SwapEffectUpgradeEnable=0;"},
      {"VRROptimizeEnable=0;SwapEffectUpgradeEnable=1;AutoHDREnable=1;",
       "VRROptimizeEnable=0;SwapEffectUpgradeEnable=0;AutoHDREnable=1;"},
      {"VRROptimizeEnable=1;", "VRROptimizeEnable=1;SwapEffectUpgradeEnable=0;"},
      // A last pair without its semicolon is kept and closed.
      {"AutoHDREnable=1", "AutoHDREnable=1;SwapEffectUpgradeEnable=0;"},
      // Duplicates of the setting collapse into one at the first place.
      {"SwapEffectUpgradeEnable=1;A=1;SwapEffectUpgradeEnable=1;",
       "SwapEffectUpgradeEnable=0;A=1;"},
      // Only the exact name is ours.
      {"SwapEffectUpgradeEnableX=1;", "SwapEffectUpgradeEnableX=1;SwapEffectUpgradeEnable=0;"},
      {";;A=1;;", "A=1;SwapEffectUpgradeEnable=0;"},
  };
  for (const auto& c : cases) {
    // Streaming the input names the failing case in the report.
    EXPECT_EQ(with_swap_effect_upgrade_disabled(c.before), c.after) << c.before;
  }
}

class FullscreenSwitchTest : public ::testing::Test {
 protected:
  Registry& registry() { return *sim_.machine().registry; }
  // A fresh workplace per call still wraps the same members, so successive calls share one
  // registry, database and change lock.
  TweakWorkplace place() { return TweakWorkplace{sim_.machine(), *db_, console_, changes_}; }
  // Returns "no key" or "no value" as text so tests can compare absence like any other stored
  // value. It also checks that the raw value is a plain string before the shared read helper is
  // used.
  std::string stored() {
    auto key = registry().open_key(RegistryHive::CurrentUser, "Software\\Microsoft\\DirectX\\UserGpuPreferences",
                                   RegistryAccess::Read);
    if (!key) return "no key";
    auto value = (*key)->query_value("DirectXUserGlobalSettings");
    if (!value) return "no value";
    EXPECT_EQ(value->type, reg_type::kSz);
    return *read_registry_value(registry(), kDirectXPreferencesPath, kDirectXGlobalSettingsName);
  }
  // Holds the database lock while reading rows. On failure it records a test failure and returns
  // an empty list, so a later size assertion fails instead of reading a bad result.
  std::vector<json> rows() {
    auto guard = db_->lock();
    auto result = test::history_rows_json(**guard);
    EXPECT_TRUE(result.ok()) << result.error_text();
    return result ? *result : std::vector<json>{};
  }

  test::SimTestMachine sim_;
  std::shared_ptr<PoisonMutex<Database>> db_ = test::migrated_database();
  Console console_{/*quiet_stdout=*/true};
  ChangeLock changes_;
};

// A change of the switch is a history row like any tweak change; confirmed
// again while already off, it changes nothing and gets no row, so no row of
// nothing stands beside the real change to be rolled back.
TEST_F(FullscreenSwitchTest, FirstCallReportsNotSetAndSecondTheStoredTextOnlyTheChangeHasARow) {
  // On an untouched registry the previous value is reported as NotSet.
  Result<std::string> first = disable_fullscreen_optimizations_recorded(place());
  ASSERT_TRUE(first.ok()) << first.error_text();
  EXPECT_EQ(*first, "Fullscreen/windowed optimizations disabled (previous value: NotSet)");
  EXPECT_EQ(stored(), "SwapEffectUpgradeEnable=0;");

  // The second call finds the setting already off and reports that same text as its previous
  // value.
  Result<std::string> second = disable_fullscreen_optimizations_recorded(place());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, "Fullscreen/windowed optimizations disabled (previous value: SwapEffectUpgradeEnable=0;)");
  EXPECT_EQ(stored(), "SwapEffectUpgradeEnable=0;");

  // Two calls leave one row, because the confirming call changed nothing.
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 1u);
  const json& row = listed[0];
  EXPECT_EQ(row["tweak_id"], "fullscreen-optimizations-off");
  EXPECT_EQ(row["name"], "Turn Off Fullscreen Optimizations");
  EXPECT_EQ(row["category"], "gaming");
  EXPECT_EQ(row["previous_value"], "NotSet");
  EXPECT_EQ(row["new_value"], "SwapEffectUpgradeEnable=0;");
  EXPECT_EQ(row["success"], 1);
  EXPECT_EQ(row["rolled_back"], 0);
}

// Rolled back, the whole earlier text comes back, the user's other DirectX
// choices with it; with none before, the value goes again.
TEST_F(FullscreenSwitchTest, KeepsTheUsersOtherSettingsAndRollsBackToTheWholeEarlierText) {
  // Seeds an earlier setting in front of the one the switch changes, to prove the switch leaves
  // the other pairs alone.
  sim_.set_value(RegistryHive::CurrentUser, "Software\\Microsoft\\DirectX\\UserGpuPreferences",
                 "DirectXUserGlobalSettings", reg_sz("VRROptimizeEnable=0;SwapEffectUpgradeEnable=1;"));
  Result<std::string> reply = disable_fullscreen_optimizations_recorded(place());
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(*reply,
            "Fullscreen/windowed optimizations disabled (previous value: "
            "VRROptimizeEnable=0;SwapEffectUpgradeEnable=1;)");
  // Only the swap pair changes; the VRR pair keeps its value and position.
  EXPECT_EQ(stored(), "VRROptimizeEnable=0;SwapEffectUpgradeEnable=0;");
  // Nothing is written under the name with a leading space.
  auto key = registry().open_key(RegistryHive::CurrentUser, "Software\\Microsoft\\DirectX\\UserGpuPreferences",
                                 RegistryAccess::Read);
  ASSERT_TRUE(key.ok());
  EXPECT_FALSE((*key)->query_value(" DirectXUserGlobalSettings").ok());

  const auto listed = rows();
  ASSERT_EQ(listed.size(), 1u);
  // The rollback is addressed by tweak id and by the id of the row it undoes.
  auto back = roll_back_history_row(place(), "fullscreen-optimizations-off", listed[0]["id"].get<std::string>());
  ASSERT_TRUE(back.ok()) << back.error_text();
  EXPECT_TRUE(back->success);
  EXPECT_EQ(stored(), "VRROptimizeEnable=0;SwapEffectUpgradeEnable=1;");
  // The rollback adds a row of its own. The first listed row then carries rolled_back 1 and points
  // back to the original row through undoes_id.
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[0]["rolled_back"], 1);
  EXPECT_EQ(rows()[0]["undoes_id"], listed[0]["id"]);
}

TEST_F(FullscreenSwitchTest, FailsWithTheWriteErrorAndRecordsTheFailedTry) {
  // Wraps the simulated registry so that its next key creation fails with an access-denied error.
  auto faulty = std::make_shared<test::FaultInjectingRegistry>(sim_.machine().registry);
  faulty->fail_next(test::RegistryOp::CreateKey, Error("Access is denied. (os error 5)"));
  Machine machine = sim_.machine();
  machine.registry = faulty;
  Result<std::string> reply = disable_fullscreen_optimizations_recorded(TweakWorkplace{machine, *db_, console_, changes_});
  ASSERT_FALSE(reply.ok());
  // The registry's error text reaches the caller unchanged.
  EXPECT_EQ(reply.error_text(), "Access is denied. (os error 5)");
  EXPECT_EQ(stored(), "no key");
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 1u);
  // A failed attempt is still recorded, with success 0.
  EXPECT_EQ(listed[0]["success"], 0);
}

}  // namespace
}  // namespace qb
