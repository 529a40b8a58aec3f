#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/sim/system_restore/sim_system_restore.h"
#include "support/history_rows.h"
#include "support/migrated_database.h"
#include "support/registry_hives.h"
#include "support/sim_test_machine.h"
#include "tweaks/restore_points.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"

namespace qb {
namespace {

using test::CU;

class RestorePointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimSetup setup{sim_.machine().state, sim_.machine().tools, SimSeed::Empty, sim_.machine().context(), false};
    ASSERT_TRUE(install_sim_system_restore(setup).ok());
    set_system_restore(true);
  }
  void set_system_restore(bool on) {
    ASSERT_TRUE(sim_.machine().state->update(kSimSystemRestoreArea, [on](json& doc) { doc["enabled"] = on; }).ok());
  }
  json checkpoints() { return sim_.machine().state->read(kSimSystemRestoreArea).value("checkpoints", json::array()); }
  json create(const std::string& name) {
    auto created = create_restore_point(place(), name);
    EXPECT_TRUE(created.ok()) << created.error_text();
    return created ? json(record_json(*created)) : json();
  }
  json stored_row(const std::string& id) {
    auto guard = db_->lock();
    auto rows = (*guard)->query_rows("SELECT * FROM restore_points WHERE id = ?1", {id});
    EXPECT_TRUE(rows.ok() && rows->size() == 1u);
    return rows && !rows->empty() ? rows->front() : json();
  }
  void set_snapshot(const std::string& id, const std::string& text) {
    auto guard = db_->lock();
    ASSERT_TRUE((*guard)->execute_sql("UPDATE restore_points SET tweak_snapshot = ?1 WHERE id = ?2", {text, id}).ok());
  }

  std::shared_ptr<PoisonMutex<Database>> db_ = test::migrated_database();
  test::SimTestMachine sim_;
  Console console_;
  ChangeLock changes_;
  TweakWorkplace place() { return TweakWorkplace{sim_.machine(), *db_, console_, changes_}; }
};

TEST_F(RestorePointsTest, StoresTheSnapshotAndAsksWindowsForACheckpoint) {
  sim_.set_value(CU, "Control Panel\\Desktop", "MenuShowDelay", reg_sz("400"));
  const json reply = create("Before gaming");
  EXPECT_EQ(reply["message"], "Snapshot saved and Windows restore point created");
  EXPECT_EQ(reply["success"], true);
  EXPECT_EQ(reply.size(), 3u);

  const json row = stored_row(reply["id"]);
  EXPECT_EQ(row["name"], "Before gaming");
  EXPECT_EQ(row["description"], "Quillbright snapshot of every tweak value");
  EXPECT_EQ(row["is_system_restore_point"], 0);
  EXPECT_TRUE(row["system_state"].is_null());
  const json snapshot = json::parse(row["tweak_snapshot"].get<std::string>());
  ASSERT_EQ(snapshot.size(), 35u);
  EXPECT_EQ(snapshot[2], (json{{"id", "menu-show-delay"}, {"value", "400"}}));
  EXPECT_EQ(snapshot[3], (json{{"id", "mouse-hover-time"}, {"value", "NotSet"}}));

  ASSERT_EQ(checkpoints().size(), 1u);
  EXPECT_EQ(checkpoints()[0]["description"], "Quillbright: Before gaming");
  EXPECT_EQ(checkpoints()[0]["restore_point_type"], "MODIFY_SETTINGS");
}

// Windows makes at most one restore point a day by default; a second
// request succeeds with only a warning, and the reply must not claim a point.
TEST_F(RestorePointsTest, ASecondPointWithinADayIsReportedAsSkipped) {
  EXPECT_EQ(create("Morning")["message"], "Snapshot saved and Windows restore point created");
  const json second = create("Evening");
  EXPECT_EQ(second["message"],
            "Snapshot saved; Windows made no new restore point because one was made within the last 24 hours");
  EXPECT_EQ(second["success"], true);
  EXPECT_EQ(stored_row(second["id"])["name"], "Evening");
  ASSERT_EQ(checkpoints().size(), 1u);
  EXPECT_EQ(checkpoints()[0]["description"], "Quillbright: Morning");
}

TEST_F(RestorePointsTest, SnapshotIsKeptWhenSystemRestoreIsOff) {
  set_system_restore(false);
  const json reply = create("Off");
  EXPECT_EQ(reply["message"], "Snapshot saved (Windows System Restore unavailable or disabled)");
  EXPECT_EQ(reply["success"], true);
  EXPECT_EQ(stored_row(reply["id"])["name"], "Off");
  EXPECT_TRUE(checkpoints().empty());
}

TEST_F(RestorePointsTest, NoQuoteCharacterLetsANameOutOfTheDescription) {
  // Each of PowerShell's single quotes, used to close the string early and
  // run a command of its own.
  const std::string payload = "; New-Item C:\\pwned; ";
  const std::string quotes[] = {"'", "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A", "\xE2\x80\x9B"};
  for (const std::string& quote : quotes) {
    ASSERT_TRUE(sim_.machine().state->update(kSimSystemRestoreArea, [](json& doc) { doc["checkpoints"] = json::array(); }).ok());
    const std::string name = "x" + quote + payload + quote;
    const json reply = create(name);
    EXPECT_EQ(stored_row(reply["id"])["name"], name);
    ASSERT_EQ(checkpoints().size(), 1u) << quote;
    // The whole name, minus its quotes, stayed inside the description.
    EXPECT_EQ(checkpoints()[0]["description"], "Quillbright: x" + payload) << quote;
  }
}

TEST_F(RestorePointsTest, FailedInsertAsksWindowsForNothing) {
  {
    auto guard = db_->lock();
    ASSERT_TRUE((*guard)->execute_sql("DROP TABLE restore_points", {}).ok());
  }
  auto created = create_restore_point(place(), "Lost");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error_text(), "no such table: restore_points");
  EXPECT_TRUE(checkpoints().empty());
}

// A point taken while a run of changes holds the change lock waits for the
// run's end, so it holds every value the run wrote, not some of them.
TEST_F(RestorePointsTest, APointIsTakenOnlyBetweenRuns) {
  Registry& registry = *sim_.machine().registry;
  const char* run_ids[] = {"menu-show-delay", "startup-delay", "game-dvr"};
  Result<RestorePointCreated> created = Error("not made");
  std::thread maker;
  {
    auto held = changes_.take();
    ASSERT_TRUE(held.ok());
    maker = std::thread([&] { created = create_restore_point(place(), "Meanwhile"); });
    for (const char* id : run_ids) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      EXPECT_TRUE(apply_registry_tweak(registry, *find_tweak(id)).ok());
    }
  }
  maker.join();
  ASSERT_TRUE(created.ok()) << created.error_text();
  const json snapshot = json::parse(stored_row(created->id)["tweak_snapshot"].get<std::string>());
  for (const char* id : run_ids) {
    const auto item = std::find_if(snapshot.begin(), snapshot.end(), [&](const json& i) { return i["id"] == id; });
    ASSERT_NE(item, snapshot.end());
    EXPECT_EQ((*item)["value"], find_tweak(id)->recommended_value) << id;
  }
}

TEST_F(RestorePointsTest, RestoreWritesTheRecordedValuesBack) {
  Registry& registry = *sim_.machine().registry;
  // Every entry of the fresh (empty) machine records NotSet, so restoring
  // brings every tweak to its Windows default: written where Windows keeps a
  // value, and in place for the four it keeps none of that are still absent.
  const json point = create("Clean");
  for (const char* id : {"menu-show-delay", "startup-delay", "game-dvr"}) {
    ASSERT_TRUE(apply_registry_tweak(registry, *find_tweak(id)).ok());
  }
  auto restored = restore_from_point(place(), point["id"]);
  ASSERT_TRUE(restored.ok()) << restored.error_text();
  EXPECT_EQ(to_json_text(record_json(*restored)),
            R"({"failed":0,"inPlace":4,"leftOut":0,"message":"31 tweaks restored, 0 failed; 4 already in place",)"
            R"("needsAdmin":0,"notTried":0,"restored":31,"success":true,"unknown":0})");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("menu-show-delay")), "400");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("startup-delay")), "NotSet");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("game-dvr")), "1");

  // Recorded values, not defaults, come back when there were values.
  sim_.set_value(CU, "Control Panel\\Desktop", "MenuShowDelay", reg_sz("123"));
  const json second = create("Custom");
  ASSERT_TRUE(apply_registry_tweak(registry, *find_tweak("menu-show-delay")).ok());
  ASSERT_TRUE(restore_from_point(place(), second["id"]).ok());
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("menu-show-delay")), "123");
}

// A value put back whose row could not be written makes the restore no
// success, and the reply names it.
TEST_F(RestorePointsTest, AValuePutBackWhoseRowCannotBeWrittenIsNamed) {
  const json point = create("Clean");
  ASSERT_TRUE(apply_registry_tweak(*sim_.machine().registry, *find_tweak("advertising-id")).ok());
  test::refuse_history_rows_of(*db_, "advertising-id", "the disk is full");
  Console quiet{/*quiet_stdout=*/true};
  ::testing::internal::CaptureStderr();
  auto restored = restore_from_point(TweakWorkplace{sim_.machine(), *db_, quiet, changes_}, point["id"]);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(restored.ok()) << restored.error_text();
  const json reply = record_json(*restored);
  EXPECT_EQ(reply["success"], false);
  EXPECT_EQ(reply["failed"], 0);
  const std::string message = reply["message"];
  EXPECT_NE(message.find("; the history row of " + std::string(find_tweak("advertising-id")->name) +
                         " could not be written (the disk is full)"),
            std::string::npos)
      << message;
  const TweakDefinition tweak = *find_tweak("advertising-id");
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, tweak), tweak.original_value);
}

TEST_F(RestorePointsTest, SnapshotThatIsNotAnArrayRestoresNothing) {
  const json point = create("Edited");
  for (const char* text : {R"({"id":"game-dvr","value":"0"})", "not json", R"("[]")"}) {
    set_snapshot(point["id"], text);
    auto restored = restore_from_point(place(), point["id"]);
    ASSERT_TRUE(restored.ok()) << text;
    EXPECT_EQ(to_json_text(record_json(*restored)),
              R"({"failed":0,"inPlace":0,"leftOut":0,"message":"0 tweaks restored, 0 failed","needsAdmin":0,)"
              R"("notTried":0,"restored":0,"success":true,"unknown":0})")
        << text;
  }
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, *find_tweak("game-dvr")), "NotSet");
}

TEST_F(RestorePointsTest, UnknownPointIsNotFound) {
  auto restored = restore_from_point(place(), "no-such-point");
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error_text(), "Restore point not found");
}

TEST_F(RestorePointsTest, PoisonedLockFailsBothCommands) {
  test::poison(*db_);
  EXPECT_EQ(create_restore_point(place(), "x").error_text(), "poisoned lock: another task failed inside");
  EXPECT_EQ(restore_from_point(place(), "x").error_text(), "poisoned lock: another task failed inside");
  EXPECT_TRUE(checkpoints().empty());
}

}  // namespace
}  // namespace qb
