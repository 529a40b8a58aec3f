#include <gtest/gtest.h>

#include "support/history_rows.h"

#include "support/registry_hives.h"
#include "support/migrated_database.h"
#include "support/sim_test_machine.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"
#include "tweaks/tweak_snapshot.h"

namespace qb {
namespace {

using test::CU;
using test::LM;

TEST(TweakSnapshot, OneItemPerCatalogueEntryInOrder) {
  test::SimTestMachine sim;
  sim.set_value(LM, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation", reg_dword(2));
  sim.set_value(CU, "Control Panel\\Desktop", "MenuShowDelay", reg_sz("400"));

  const auto items = take_tweak_snapshot(*sim.machine().registry);
  const auto catalog = registry_tweak_catalog();
  ASSERT_EQ(items.size(), 35u);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].id, catalog[i].id);
  EXPECT_EQ(items[0].value, "2");
  EXPECT_EQ(items[1].value, "NotSet");  // key missing
  EXPECT_EQ(items[2].value, "400");

  const std::string text = tweak_snapshot_text(items);
  EXPECT_TRUE(text.starts_with(
      R"([{"id":"win32-priority-separation","value":"2"},{"id":"startup-delay","value":"NotSet"},)"))
      << text;
  EXPECT_EQ(text.find(' '), std::string::npos);
}

TEST(TweakSnapshot, ReadsWhateverIsStoredWithoutFailing) {
  struct Case {
    const char* text;
    std::vector<TweakSnapshotItem> items;
  };
  const Case cases[] = {
      {R"([{"id":"game-mode","value":"1"}])", {{"game-mode", "1"}}},
      {R"({"id":"game-mode","value":"1"})", {}},
      {R"("[]")", {}},
      {"not json", {}},
      {"", {}},
      {R"([{"value":"1"},{"id":7,"value":"1"},{"id":"game-mode"},{"id":"game-mode","value":1},3])",
       {{"", "1"}, {"", "1"}, {"game-mode", "NotSet"}, {"game-mode", "NotSet"}, {"", "NotSet"}}},
  };
  for (const auto& c : cases) {
    const auto items = parse_tweak_snapshot(c.text);
    ASSERT_EQ(items.size(), c.items.size()) << c.text;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].id, c.items[i].id) << c.text;
      EXPECT_EQ(items[i].value, c.items[i].value) << c.text;
    }
  }
}

TEST(TweakSnapshot, RestoreWritesRecordedValuesAndDefaultsForNotSet) {
  test::SimTestMachine sim;
  Registry& registry = *sim.machine().registry;
  sim.set_value(CU, "Control Panel\\Desktop", "MenuShowDelay", reg_sz("0"));
  sim.set_value(CU, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize", "StartupDelayInMSec",
                reg_dword(0));

  const std::vector<TweakSnapshotItem> items = {
      {"menu-show-delay", "400"},
      {"startup-delay", "NotSet"},  // default absent: deleted
      {"mouse-hover-time", "NotSet"},  // default "400": written
      {"win32-priority-separation", "2"},
      {"no-such-tweak", "1"},  // skipped, counted as unknown
      {"", "NotSet"},
  };
  const SnapshotRestoreCounts counts = restore_tweak_snapshot(registry, true, items);
  EXPECT_EQ(counts.applied, 4);
  EXPECT_EQ(counts.unknown, 2);
  EXPECT_EQ(counts.failed, 0);
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("menu-show-delay")), "400");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("startup-delay")), "NotSet");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("mouse-hover-time")), "400");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("win32-priority-separation")), "2");
}

// The recorded text is written as it stands; what the registry makes of it
// shows in the history row, while a write that took counts as restored.
TEST(TweakSnapshot, AWriteThatTookCountsAsRestoredWhateverItReadsBackAs) {
  test::SimTestMachine sim;
  auto db = test::migrated_database();
  Console console{/*quiet_stdout=*/true};
  ChangeLock changes;
  {
    auto run = RecordedRun::open(TweakWorkplace{sim.machine(), *db, console, changes});
    ASSERT_TRUE(run.ok());
    const SnapshotRestoreCounts counts =
        restore_tweak_snapshot(*sim.machine().registry, true, {{"win32-priority-separation", "038"}}, &*run);
    EXPECT_EQ(counts.applied, 1);
    EXPECT_EQ(counts.failed, 0);
  }
  auto rows = test::history_rows_json(**db->lock());
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0]["new_value"], "38");
  EXPECT_EQ((*rows)[0]["success"], 1);
  EXPECT_TRUE((*rows)[0]["error_message"].is_null());
  EXPECT_EQ((*rows)[0]["rolled_back"], 0);
  EXPECT_EQ((*rows)[0]["rolled_back_at"], (*rows)[0]["timestamp"]);
}

TEST(TweakSnapshot, MachineValuesAreLeftOutWithoutElevationAndTheRestGoOn) {
  test::SimTestMachine sim;
  sim.set_elevated(false);
  const SnapshotRestoreCounts counts = restore_tweak_snapshot(
      *sim.machine().registry, false,
      {{"win32-priority-separation", "2"}, {"menu-show-delay", "400"}, {"telemetry-level", "0"}});
  EXPECT_EQ(to_json_text(record_json(counts)),
            R"({"failed":0,"inPlace":0,"leftOut":0,"message":"1 tweak restored, 0 failed; left out, as they need )"
            R"(administrator rights: Optimise CPU Scheduling, Reduce Telemetry","needsAdmin":2,"notTried":0,)"
            R"("restored":1,"success":false,"unknown":0})");
}

}  // namespace
}  // namespace qb
