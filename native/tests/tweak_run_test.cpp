#include "tweaks/tweak_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/history_rows.h"
#include "support/migrated_database.h"
#include "support/resetting_registry.h"
#include "support/sim_test_machine.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"
#include "tweaks/tweak_snapshot.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// The table of cases the pages' runs are held to as well
// (src/features/tweaks/runPlan.test.ts): a rule changed on one side only
// fails there or here.
json run_rules() {
  std::ifstream in(fs::path(QB_TEST_DATA_DIR) / "tweak_runs" / "run_rules.json");
  return json::parse(in);
}

const std::vector<std::pair<const char*, RunEntryResult>> kLists = {
    {"applied", RunEntryResult::Applied},   {"inPlace", RunEntryResult::InPlace},
    {"unknown", RunEntryResult::Unknown},   {"leftOut", RunEntryResult::LeftOut},
    {"needsAdmin", RunEntryResult::NeedsAdmin}, {"failed", RunEntryResult::Failed},
    {"notTried", RunEntryResult::NotTried},
};

RegistryValue typed_value_of(const TweakDefinition& tweak, const std::string& text) {
  return tweak.registry_type == "REG_DWORD" ? reg_dword(static_cast<uint32_t>(std::stoul(text))) : reg_sz(text);
}

// The case's machine: every catalogue tweak at its Windows default, then the
// case's own values; another program putting back the values it names.
struct CaseMachine {
  explicit CaseMachine(const json& c) {
    Registry& registry = *sim.machine().registry;
    for (const TweakDefinition& tweak : registry_tweak_catalog()) {
      EXPECT_TRUE(write_earlier_value(registry, tweak, tweak.original_value).ok()) << tweak.id;
    }
    for (const auto& [id, value] : c["values"].items()) {
      EXPECT_TRUE(write_earlier_value(registry, *find_tweak(id), value.get<std::string>()).ok()) << id;
    }
    auto resetting = std::make_shared<test::ResettingRegistry>(sim.machine().registry);
    for (const json& id : c["putBack"]) {
      const TweakDefinition tweak = *find_tweak(id.get<std::string>());
      resetting->reset_writes_of(std::string(tweak.registry_value_name), typed_value_of(tweak, read_tweak_value(registry, tweak)));
    }
    sim.machine().registry = resetting;
    sim.set_elevated(c["elevated"].get<bool>());
  }

  test::SimTestMachine sim;
};

// How each entry ended, as the case's lists say it.
json as_lists(const TweakRunReport& report) {
  json lists = json::object();
  for (const auto& [list, result] : kLists) {
    json ids = json::array();
    for (const TweakRunEntry& e : report.entries) {
      if (e.result == result) ids.push_back(e.id);
    }
    lists[list] = ids;
  }
  return lists;
}

TEST(TweakRunRules, EveryCaseOfTheSharedTable) {
  const json rules = run_rules();
  ASSERT_GE(rules["cases"].size(), 5u);
  for (const json& c : rules["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    CaseMachine m(c);
    auto db = test::migrated_database();
    Console console{/*quiet_stdout=*/true};
    std::vector<TweakRunItem> items;
    for (const json& id : c["ids"]) items.push_back({id.get<std::string>(), std::nullopt});
    ChangeLock changes;
    TweakRunReport report;
    {
      auto run = RecordedRun::open(TweakWorkplace{m.sim.machine(), *db, console, changes});
      ASSERT_TRUE(run.ok());
      report = run_tweak_list(*m.sim.machine().registry, c["elevated"].get<bool>(), items, HistoryKind::Applied, &*run);
    }
    EXPECT_EQ(as_lists(report), c["results"]);
    const TweakRunCounts counts = count_tweak_run(report);
    EXPECT_EQ((json{{"applied", counts.applied},
                    {"inPlace", counts.in_place},
                    {"unknown", counts.unknown},
                    {"leftOut", counts.left_out},
                    {"needsAdmin", counts.needs_admin},
                    {"failed", counts.failed},
                    {"notTried", counts.not_tried}}),
              c["counts"]);

    // What was written is what has a row, one each, in the order written;
    // a row that succeeded changed its value.
    auto rows = test::history_rows_json(**db->lock());
    ASSERT_TRUE(rows.ok());
    json written = json::array();
    for (auto it = rows->rbegin(); it != rows->rend(); ++it) {
      written.push_back((*it)["tweak_id"]);
      if ((*it)["success"] == 1) EXPECT_NE((*it)["previous_value"], (*it)["new_value"]) << (*it)["tweak_id"];
    }
    EXPECT_EQ(written, c["sent"]);

    // Every entry counted applied holds its value now.
    for (const TweakRunEntry& e : report.entries) {
      if (e.result == RunEntryResult::Applied) EXPECT_TRUE(is_tweak_applied(*m.sim.machine().registry, *find_tweak(e.id))) << e.id;
    }
  }
}

// The reply of a profile's apply is made of the same counts, and its
// message names each kind.
TEST(TweakRunRules, CountsAndMessage) {
  TweakRunReport report;
  report.entries = {
      {"keyboard-reset", "Reset Keyboard Repeat Delay", RunEntryResult::LeftOut, "Keyboard Repeat Delay"},
      {"keyboard-repeat-delay", "Keyboard Repeat Delay", RunEntryResult::Applied, ""},
      {"game-mode", "Enable Game Mode", RunEntryResult::InPlace, ""},
      {"hag", "hag", RunEntryResult::Unknown, ""},
      {"win32-priority-separation", "Optimise CPU Scheduling", RunEntryResult::NeedsAdmin, ""},
      {"game-dvr", "Disable Game DVR Recording", RunEntryResult::Failed, ""},
      {"menu-show-delay", "Reduce Menu Show Delay", RunEntryResult::NotTried, ""},
      {"startup-delay", "Remove Startup Delay", RunEntryResult::Applied, "", /*unrecorded=*/true},
  };
  report.history_failure = "disk full";
  report.unrecorded_failure = "database is locked";
  const TweakRunCounts counts = count_tweak_run(report);
  EXPECT_EQ(tweak_run_message(counts, "applied"),
            "2 tweaks applied, 1 failed; 1 already in place; 1 not available in this version; left out, as they "
            "write the same value: Reset Keyboard Repeat Delay (kept Keyboard Repeat Delay); left out, as they need "
            "administrator rights: Optimise CPU Scheduling; the history row of Remove Startup Delay could not be "
            "written (database is locked); not tried: Reduce Menu Show Delay (disk full)");
  EXPECT_FALSE(tweak_run_succeeded(counts));
  TweakRunCounts clean;
  clean.applied = 2;
  clean.in_place = 3;
  clean.unknown = 1;
  clean.left_out = 1;
  EXPECT_TRUE(tweak_run_succeeded(clean));
  for (auto [field, value] : {std::pair{&TweakRunCounts::failed, 1}, {&TweakRunCounts::needs_admin, 1},
                              {&TweakRunCounts::not_tried, 1}}) {
    TweakRunCounts c = clean;
    c.*field = value;
    EXPECT_FALSE(tweak_run_succeeded(c));
  }
  // A change the history does not show yet is no success either, however
  // it counts.
  TweakRunCounts unrecorded = clean;
  unrecorded.unrecorded_names = {"Remove Startup Delay"};
  EXPECT_FALSE(tweak_run_succeeded(unrecorded));
}

// A restore point puts values back by the same rules: a value already as
// recorded is not written (and gets no row), an entry needing rights the
// process lacks is left out, an id outside the catalogue is counted.
TEST(TweakRunRules, ARestorePointPutsBackOnlyWhatDiffers) {
  test::SimTestMachine sim;
  Registry& registry = *sim.machine().registry;
  for (const TweakDefinition& tweak : registry_tweak_catalog()) {
    ASSERT_TRUE(write_earlier_value(registry, tweak, tweak.original_value).ok());
  }
  ASSERT_TRUE(apply_registry_tweak(registry, *find_tweak("menu-show-delay")).ok());
  sim.set_elevated(false);
  auto db = test::migrated_database();
  Console console{/*quiet_stdout=*/true};
  ChangeLock changes;
  SnapshotRestoreCounts counts;
  {
    auto run = RecordedRun::open(TweakWorkplace{sim.machine(), *db, console, changes});
    ASSERT_TRUE(run.ok());
    counts = restore_tweak_snapshot(registry, false,
                                    {{"menu-show-delay", "400"},
                                     {"game-dvr", "1"},
                                     {"startup-delay", "NotSet"},
                                     {"win32-priority-separation", "38"},
                                     {"no-such-tweak", "1"}},
                                    &*run);
  }
  EXPECT_EQ(to_json_text(record_json(counts)),
            R"x({"failed":0,"inPlace":2,"leftOut":0,"message":"1 tweak restored, 0 failed; 2 already in place; 1 not )x"
            R"x(available in this version; left out, as they need administrator rights: Optimise CPU Scheduling",)x"
            R"x("needsAdmin":1,"notTried":0,"restored":1,"success":false,"unknown":1})x");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("menu-show-delay")), "400");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("win32-priority-separation")), "2");
  auto rows = test::history_rows_json(**db->lock());
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0]["tweak_id"], "menu-show-delay");
}

// A point holds one entry per catalogue tweak, and a setting and its reset
// name one registry value: put back, that value is one tweak restored, not
// two. The counts are of values written, and one is "1 tweak".
TEST(TweakRunRules, ARestorePointCountsEachValueOnce) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> changed_since;  // tweak id, value now
    std::vector<TweakSnapshotItem> point;
    const char* message;
    int64_t restored;
  };
  const std::vector<TweakSnapshotItem> mouse_and_menu = {
      {"mouse-sensitivity", "15"}, {"mouse-reset", "15"}, {"menu-show-delay", "400"}};
  const std::vector<Case> cases = {
      {"a setting and its reset changed since, and one more value", {{"mouse-sensitivity", "10"}, {"menu-show-delay", "0"}},
       mouse_and_menu, "2 tweaks restored, 0 failed", 2},
      {"only the shared value changed since", {{"mouse-sensitivity", "10"}}, mouse_and_menu,
       "1 tweak restored, 0 failed; 1 already in place", 1},
      {"nothing changed since", {}, mouse_and_menu, "0 tweaks restored, 0 failed; 2 already in place", 0},
      {"a value absent at the point is put back as its Windows default", {{"menu-show-delay", "0"}},
       {{"menu-show-delay", "NotSet"}}, "1 tweak restored, 0 failed", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SimTestMachine sim;
    Registry& registry = *sim.machine().registry;
    for (const TweakDefinition& tweak : registry_tweak_catalog()) {
      ASSERT_TRUE(write_earlier_value(registry, tweak, tweak.original_value).ok());
    }
    ASSERT_TRUE(write_earlier_value(registry, *find_tweak("mouse-sensitivity"), "15").ok());
    for (const auto& [id, value] : c.changed_since) ASSERT_TRUE(write_earlier_value(registry, *find_tweak(id), value).ok());
    const SnapshotRestoreCounts counts = restore_tweak_snapshot(registry, true, c.point);
    EXPECT_EQ(snapshot_restore_message(counts), c.message);
    EXPECT_EQ(counts.applied, c.restored);
    EXPECT_TRUE(tweak_run_succeeded(counts));
    for (const TweakSnapshotItem& item : c.point) {
      const TweakDefinition tweak = *find_tweak(item.id);
      EXPECT_EQ(read_tweak_value(registry, tweak), item.value == kNotSet ? std::string(tweak.original_value) : item.value)
          << item.id;
    }
  }
}

}  // namespace
}  // namespace qb
