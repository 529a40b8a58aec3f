#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <utility>

#include "database/write_transaction.h"

#include "support/migrated_database.h"
#include "support/registry_hives.h"
#include "support/sim_command_app.h"

namespace qb {
namespace {

using test::CU;
using test::LM;

TEST(TweakCommands, ListsCategoriesAndTweaks) {
  test::SimCommandApp h;
  const json categories = h.ok("get_tweak_categories");
  ASSERT_EQ(categories.size(), 7u);
  EXPECT_EQ(categories[0]["id"], "windows_performance");

  const json tweaks = h.ok("get_available_tweaks");
  ASSERT_EQ(tweaks.size(), 35u);
  for (const json& t : tweaks) EXPECT_EQ(t.size(), 19u) << t["id"];
}

TEST(TweakCommands, ApplyAnswersTheReadBackAndRecordsARow) {
  test::SimCommandApp h;
  h.sim().set_value(CU, "Software\\Microsoft\\GameBar", "AutoGameModeEnabled", reg_dword(0));
  // The optional value is accepted in any shape and changes nothing: the
  // first apply writes, and the others find the value in place, write
  // nothing and leave no row.
  const json payloads[] = {{{"tweakId", "game-mode"}},
                           {{"tweakId", "game-mode"}, {"value", true}},
                           {{"tweakId", "game-mode"}, {"value", "0"}},
                           {{"tweakId", "game-mode"}, {"value", nullptr}}};
  bool first = true;
  for (const json& payload : payloads) {
    EXPECT_EQ(h.ok("apply_tweak", payload),
              (json{{"message", first ? "Tweak 'Enable Game Mode' applied"
                                      : "Tweak 'Enable Game Mode' was already applied; nothing was changed"},
                    {"newValue", "1"},
                    {"previousValue", first ? "0" : "1"},
                    {"success", true}}))
        << payload;
    first = false;
  }
  const json history = h.ok("get_optimisation_history");
  ASSERT_EQ(history.size(), 1u);
  const json& row = history[0];
  EXPECT_EQ(row["tweak_id"], "game-mode");
  EXPECT_EQ(row["name"], "Enable Game Mode");
  EXPECT_EQ(row["category"], "gaming");
  EXPECT_EQ(row["previous_value"], "0");
  EXPECT_EQ(row["new_value"], "1");
  EXPECT_EQ(row["success"], 1);
  EXPECT_EQ(row["rolled_back"], 0);
  EXPECT_TRUE(row["rolled_back_at"].is_null());
}

TEST(TweakCommands, RestoreWritesTheDefaultAndRecordsARolledBackRow) {
  test::SimCommandApp h;
  ASSERT_EQ(h.ok("apply_tweak", {{"tweakId", "startup-delay"}})["newValue"], "0");
  EXPECT_EQ(h.ok("restore_tweak", {{"tweakId", "startup-delay"}}),
            (json{{"message", "Tweak 'Remove Startup Delay' restored to Windows default"},
                  {"newValue", "NotSet"},
                  {"previousValue", "0"},
                  {"success", true}}));
  // Restoring again finds the key without the value: already the default.
  EXPECT_EQ(h.ok("restore_tweak", {{"tweakId", "startup-delay"}}),
            (json{{"message", "Tweak 'Remove Startup Delay' was already at the Windows default; nothing was changed"},
                  {"newValue", "NotSet"},
                  {"previousValue", "NotSet"},
                  {"success", true}}));

  const json rows = h.rows("SELECT * FROM optimisation_history ORDER BY rolled_back, rowid");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["rolled_back"], 0);
  EXPECT_EQ(rows[0]["new_value"], "0");
  EXPECT_EQ(rows[1]["rolled_back"], 1);
  EXPECT_EQ(rows[1]["rolled_back_at"], rows[1]["timestamp"]);
  EXPECT_EQ(rows[1]["new_value"], "NotSet");
  EXPECT_EQ(h.ok("clear_optimisation_history"), 2);
  EXPECT_EQ(h.ok("clear_optimisation_history"), 0);
  EXPECT_EQ(h.ok("get_optimisation_history"), json::array());
}

TEST(TweakCommands, UnknownTweakTouchesNothing) {
  test::SimCommandApp h;
  for (const char* command : {"apply_tweak", "restore_tweak", "get_tweak_status"}) {
    EXPECT_EQ(h.error(command, {{"tweakId", "Game-Mode"}}), "Unknown tweak: Game-Mode") << command;
  }
  EXPECT_EQ(h.ok("get_optimisation_history"), json::array());
  EXPECT_EQ(h.error("apply_tweak"),
            "invalid args `tweakId` for command `apply_tweak`: command apply_tweak missing required key tweakId");
}

// A refused write changed nothing, but it was tried: the history keeps a
// failed row with the reason, so its failures are real.
TEST(TweakCommands, RefusedMachineWriteFailsAndRecordsAFailedRow) {
  test::SimTestMachineOptions options;
  options.elevated = false;
  test::SimCommandApp h(options);
  for (const char* command : {"apply_tweak", "restore_tweak"}) {
    const std::string refused = h.error(command, {{"tweakId", "win32-priority-separation"}});
    EXPECT_TRUE(refused.ends_with("(os error 5)")) << refused;
    const json rows = h.ok("get_optimisation_history");
    ASSERT_FALSE(rows.empty()) << command;
    const json& row = rows[0];
    EXPECT_EQ(row["tweak_id"], "win32-priority-separation");
    EXPECT_EQ(row["success"], 0);
    EXPECT_EQ(row["error_message"], refused);
    EXPECT_EQ(row["previous_value"], row["new_value"]);
    EXPECT_EQ(row["rolled_back"], std::string(command) == "restore_tweak" ? 1 : 0);
  }
  EXPECT_EQ(h.ok("get_optimisation_history").size(), 2u);
  // An id outside the catalogue is no change to the machine: no row.
  h.error("apply_tweak", {{"tweakId", "no-such-tweak"}});
  EXPECT_EQ(h.ok("get_optimisation_history").size(), 2u);
}

// Every change the program makes is in the history: a profile's tweaks
// and the values a restore point put back, each with its own row.
TEST(TweakCommands, ProfileAppliesAndRestoresFromAPointAreRecorded) {
  test::SimCommandApp h;
  h.ok("create_optimisation_profile",
       {{"name", "Two"}, {"description", ""}, {"tweakIds", {"game-dvr", "unknown-id", "menu-show-delay"}}});
  std::string profile_id;
  for (const json& p : h.ok("get_optimisation_profiles")) {
    if (p["name"] == "Two") profile_id = p["id"];
  }
  const json point = h.ok("create_restore_point", {{"name", "Before"}});
  h.ok("apply_optimisation_profile", {{"profileId", profile_id}});
  json rows = h.ok("get_optimisation_history");
  ASSERT_EQ(rows.size(), 2u);
  for (const json& row : rows) {
    EXPECT_EQ(row["success"], 1);
    EXPECT_EQ(row["rolled_back"], 0);
    EXPECT_TRUE(row["error_message"].is_null());
  }

  std::map<std::string, std::string> value_of;  // tweak id -> its registry value's place
  for (const json& t : h.ok("get_available_tweaks")) {
    value_of[t["id"]] = t["registry_path"].get<std::string>() + "\\" + t["registry_value_name"].get<std::string>();
  }
  const auto values = [&h] {
    std::map<std::string, std::string> now;
    for (const json& t : h.ok("get_available_tweaks")) now[t["id"]] = t["current_value"];
    return now;
  };
  const auto before = values();
  const json restored = h.ok("restore_from_point", {{"pointId", point["id"]}});
  EXPECT_EQ(restored["restored"].get<int>() + restored["inPlace"].get<int>(), 35);
  const auto after = values();
  std::set<std::string> changed;
  for (const auto& [id, value] : after) {
    if (before.at(id) != value) changed.insert(id);
  }
  // One restored row for every tweak whose write changed its value, the
  // profile's two among them, and none for a value left as it was. A tweak
  // sharing its registry value with another was changed by that one's row.
  // A restored row is no rollback: it is told by its rolled_back_at.
  rows = h.ok("get_optimisation_history");
  std::set<std::string> restored_ids;
  for (const json& row : rows) {
    if (row["rolled_back_at"].is_null()) continue;
    EXPECT_EQ(row["rolled_back"], 0);
    EXPECT_TRUE(restored_ids.insert(row["tweak_id"].get<std::string>()).second) << row["tweak_id"];
    EXPECT_EQ(row["success"], 1);
    EXPECT_EQ(row["rolled_back_at"], row["timestamp"]);
    EXPECT_EQ(row["previous_value"], before.at(row["tweak_id"]));
    EXPECT_EQ(row["new_value"], after.at(row["tweak_id"]));
  }
  std::set<std::string> written;
  for (const std::string& id : restored_ids) {
    EXPECT_TRUE(changed.contains(id)) << id;
    written.insert(value_of.at(id));
  }
  for (const std::string& id : changed) EXPECT_TRUE(written.contains(value_of.at(id))) << id;
  EXPECT_TRUE(restored_ids.contains("game-dvr") && restored_ids.contains("menu-show-delay"));
  EXPECT_EQ(rows.size(), 2u + restored_ids.size());
  const json counts = h.ok("get_optimisation_history", {{"counts", true}});
  EXPECT_EQ(counts, (json{{"failed", 0},
                          {"restored", restored_ids.size()},
                          {"rolledBack", 0},
                          {"successful", 2},
                          {"total", rows.size()}}));
}

// A point that re-applies a tweak records a change of its own kind, which a
// later rollback undoes like an apply; the counters keep the kinds apart.
TEST(TweakCommands, ARestoreThatReappliesATweakCanBeRolledBack) {
  test::SimCommandApp h;
  const auto sticky = [&h] { return h.ok("get_tweak_status", {{"tweakId", "keyboard-sticky-keys"}})["current"]; };
  h.ok("apply_tweak", {{"tweakId", "keyboard-sticky-keys"}});
  const json point = h.ok("create_restore_point", {{"name", "Sticky on"}});
  {
    // The point holds Sticky Keys on, and nothing else to put back.
    auto guard = h.db().lock();
    ASSERT_TRUE((*guard)
                    ->execute_sql("UPDATE restore_points SET tweak_snapshot = ?1",
                                  {std::string(R"([{"id":"keyboard-sticky-keys","value":"127"}])")})
                    .ok());
  }
  h.ok("restore_tweak", {{"tweakId", "keyboard-sticky-keys"}});
  ASSERT_EQ(sticky(), "510");

  h.ok("restore_from_point", {{"pointId", point["id"]}});
  ASSERT_EQ(sticky(), "127");
  const json rows = h.ok("get_optimisation_history");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["tweak_id"], "keyboard-sticky-keys");
  EXPECT_EQ(rows[0]["previous_value"], "510");
  EXPECT_EQ(rows[0]["new_value"], "127");
  EXPECT_EQ(rows[0]["success"], 1);
  EXPECT_EQ(rows[0]["rolled_back"], 0);
  EXPECT_EQ(rows[0]["rolled_back_at"], rows[0]["timestamp"]);

  h.ok("restore_tweak", {{"tweakId", "keyboard-sticky-keys"}});
  EXPECT_EQ(sticky(), "510");
  EXPECT_EQ(h.ok("get_optimisation_history", {{"counts", true}}),
            (json{{"failed", 0}, {"restored", 1}, {"rolledBack", 2}, {"successful", 1}, {"total", 4}}));
}

// The reply without arguments stays the 200 newest; `offset` reaches the
// rest and the counters span every row.
TEST(TweakCommands, HistoryPagesReachEveryRow) {
  test::SimCommandApp h;
  for (int i = 0; i < 223; ++i) h.ok(i % 2 == 0 ? "apply_tweak" : "restore_tweak", {{"tweakId", "game-dvr"}});
  const json first = h.ok("get_optimisation_history");
  ASSERT_EQ(first.size(), 200u);
  EXPECT_EQ(h.ok("get_optimisation_history", {{"offset", 0}}), first);
  const json older = h.ok("get_optimisation_history", {{"offset", 200}});
  ASSERT_EQ(older.size(), 23u);
  std::set<std::string> ids;
  for (const json& page : {first, older}) {
    for (const json& row : page) EXPECT_TRUE(ids.insert(row["id"].get<std::string>()).second);
  }
  // The oldest row, the first apply, comes last.
  EXPECT_EQ(older.back()["rolled_back"], 0);
  EXPECT_TRUE(h.ok("get_optimisation_history", {{"offset", 1u << 31}}).empty());
  EXPECT_EQ(h.ok("get_optimisation_history", {{"counts", true}}),
            (json{{"failed", 0}, {"restored", 0}, {"rolledBack", 111}, {"successful", 112}, {"total", 223}}));
  // Arguments of the wrong shape are refused before the body runs.
  EXPECT_NE(h.error("get_optimisation_history", {{"offset", -1}}).find("invalid args `offset`"), std::string::npos);
  EXPECT_NE(h.error("get_optimisation_history", {{"counts", "yes"}}).find("invalid args `counts`"), std::string::npos);
}

// Without elevation a restore point cannot put a machine value back: that
// tweak is left out (no write is tried, so no row), the user's own values
// still come back.
TEST(TweakCommands, WithoutElevationARestorePointLeavesOutTheMachineValues) {
  test::SimTestMachineOptions options;
  options.elevated = false;
  test::SimCommandApp h(options);
  const json point = h.ok("create_restore_point", {{"name", "Before"}});
  {
    auto guard = h.db().lock();
    ASSERT_TRUE((*guard)
                    ->execute_sql("UPDATE restore_points SET tweak_snapshot = ?1",
                                  {std::string(R"([{"id":"win32-priority-separation","value":"26"},)"
                                               R"({"id":"game-dvr","value":"1"}])")})
                    .ok());
  }
  const json restored = h.ok("restore_from_point", {{"pointId", point["id"]}});
  EXPECT_EQ(restored["failed"], 0);
  EXPECT_EQ(restored["needsAdmin"], 1);
  EXPECT_EQ(restored["success"], false);
  const json rows = h.ok("get_optimisation_history");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["tweak_id"], "game-dvr");
  EXPECT_EQ(rows[0]["success"], 1);
  EXPECT_EQ(rows[0]["new_value"], "1");
}

TEST(TweakCommands, PoisonedDatabaseFailsBeforeAnyChange) {
  test::SimCommandApp h;
  const json before = h.ok("get_tweak_status", {{"tweakId", "game-dvr"}})["current"];
  test::poison(h.db());
  EXPECT_EQ(h.error("apply_tweak", {{"tweakId", "game-dvr"}}), "poisoned lock: another task failed inside");
  EXPECT_EQ(h.ok("get_tweak_status", {{"tweakId", "game-dvr"}})["current"], before);
  EXPECT_EQ(h.error("get_optimisation_history"), "poisoned lock: another task failed inside");
}

// Another process holding the database's write lock (a second copy of the
// program, a database tool) means no history row could be written: every
// command that records its changes then changes nothing and says why.
TEST(TweakCommands, WhileAnotherProcessHoldsTheDatabaseNoRecordedChangeIsMade) {
  test::SimCommandApp h;
  h.ok("create_optimisation_profile", {{"name", "P"}, {"description", ""}, {"tweakIds", {"game-dvr", "menu-show-delay"}}});
  std::string profile_id;
  for (const json& p : h.ok("get_optimisation_profiles")) {
    if (p["name"] == "P") profile_id = p["id"];
  }
  const json point = h.ok("create_restore_point", {{"name", "Before"}});
  ASSERT_TRUE(h.ok("apply_tweak", {{"tweakId", "mouse-acceleration"}})["success"]);
  const size_t rows_before = h.ok("get_optimisation_history").size();
  const auto values = [&h] {
    std::map<std::string, json> now;
    for (const json& t : h.ok("get_available_tweaks")) now[t["id"]] = t["current_value"];
    return now;
  };
  const auto before = values();

  // A short busy wait keeps the test quick; the program waits 5 s.
  ASSERT_TRUE(set_busy_wait(**h.db().lock(), std::chrono::milliseconds(100)).ok());
  auto other = open_connection(h.data_dir() / "quillbright.db");
  ASSERT_TRUE(other.ok()) << other.error_text();
  ASSERT_TRUE(execute_batch(other->get(), "BEGIN IMMEDIATE").ok());
  const std::pair<const char*, json> calls[] = {
      {"apply_tweak", {{"tweakId", "game-dvr"}}},
      {"restore_tweak", {{"tweakId", "mouse-acceleration"}}},
      {"apply_optimisation_profile", {{"profileId", profile_id}}},
      {"restore_from_point", {{"pointId", point["id"]}}},
  };
  for (const auto& [command, args] : calls) {
    EXPECT_EQ(h.error(command, args),
              "Nothing was changed: the optimisation history cannot be written (database is locked)")
        << command;
  }
  EXPECT_EQ(values(), before);
  ASSERT_TRUE(execute_batch(other->get(), "COMMIT").ok());
  EXPECT_EQ(h.ok("get_optimisation_history").size(), rows_before);

  // With the lock free, each change comes with its row.
  ASSERT_TRUE(h.ok("restore_tweak", {{"tweakId", "mouse-acceleration"}})["success"]);
  EXPECT_EQ(h.ok("get_optimisation_history").size(), rows_before + 1);
}

TEST(TweakCommands, StatusAndFullscreenSwitch) {
  test::SimCommandApp h;
  h.sim().set_value(LM, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation",
                    reg_dword(38));
  EXPECT_EQ(h.ok("get_tweak_status", {{"tweakId", "win32-priority-separation"}}),
            (json{{"current", "38"}, {"isApplied", true}, {"original", "2"}, {"recommended", "38"}}));
  EXPECT_EQ(h.ok("disable_fullscreen_optimizations"),
            "Fullscreen/windowed optimizations disabled (previous value: NotSet)");
}

}  // namespace
}  // namespace qb
