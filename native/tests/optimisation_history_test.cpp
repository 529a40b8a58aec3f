#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "database/migrations.h"
#include "database/write_transaction.h"

#include "support/migrated_database.h"
#include "support/platform_fakes.h"
#include "support/scratch_dir.h"
#include "support/sim_test_machine.h"
#include "tweaks/optimisation_history.h"
#include "tweaks/tweak_catalog.h"

namespace qb {
namespace {

const TweakOutcome kApplied{"1", "1", "Tweak 'Enable Game Mode' applied", true};

class HistoryTest : public ::testing::Test {
 protected:
  Database& database() {
    if (!guard_) guard_.emplace(db_->lock().value());
    return **guard_;
  }
  void release() { guard_.reset(); }
  std::vector<json> rows() {
    auto result = newest_history_rows(database());
    release();
    EXPECT_TRUE(result.ok()) << result.error_text();
    std::vector<json> listed;
    if (result) {
      for (const HistoryRecord& row : *result) listed.push_back(json(record_json(row)));
    }
    return listed;
  }

  std::shared_ptr<PoisonMutex<Database>> db_ = test::migrated_database();
  std::optional<PoisonMutex<Database>::Guard> guard_;
  TweakDefinition game_mode_ = *find_tweak("game-mode");
};

TEST_F(HistoryTest, StoresApplyAndRestoreRowsDespiteTheUnfilledTweaksTable) {
  ASSERT_TRUE(insert_history_row(database(), game_mode_, kApplied, {"a-1", 100, HistoryKind::Applied}).ok());
  const TweakOutcome restored{"1", "1", "Tweak 'Enable Game Mode' restored to Windows default", true};
  ASSERT_TRUE(insert_history_row(database(), game_mode_, restored, {"r-1", 200, HistoryKind::RolledBack}).ok());
  release();

  const auto listed = rows();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(to_json_text(listed[0]),
            R"({"category":"gaming","error_message":null,"id":"r-1","name":"Enable Game Mode","new_value":"1",)"
            R"("previous_value":"1","rolled_back":1,"rolled_back_at":200,"success":1,"timestamp":200,"tweak_id":"game-mode"})");
  EXPECT_EQ(to_json_text(listed[1]),
            R"({"category":"gaming","error_message":null,"id":"a-1","name":"Enable Game Mode","new_value":"1",)"
            R"("previous_value":"1","rolled_back":0,"rolled_back_at":null,"success":1,"timestamp":100,"tweak_id":"game-mode"})");
}

TEST_F(HistoryTest, ListsTheNewestTwoHundred) {
  for (int i = 0; i < 250; ++i) {
    const TweakOutcome failed{"NotSet", "0", "mismatch", false};
    ASSERT_TRUE(insert_history_row(database(), game_mode_, failed,
                                   {"id-" + std::to_string(i), 1000 + (i * 7919) % 250, HistoryKind::Applied})
                    .ok());
  }
  release();
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 200u);
  EXPECT_EQ(listed.front()["timestamp"], 1249);
  EXPECT_EQ(listed.back()["timestamp"], 1050);
  for (size_t i = 1; i < listed.size(); ++i) {
    EXPECT_GE(listed[i - 1]["timestamp"].get<int64_t>(), listed[i]["timestamp"].get<int64_t>());
  }
  EXPECT_EQ(listed.front()["success"], 0);
}

TEST_F(HistoryTest, ClearAnswersHowManyRowsWentAway) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(insert_history_row(database(), game_mode_, kApplied, {std::to_string(i), i, HistoryKind::Applied}).ok());
  }
  EXPECT_EQ(*clear_history(database()), 3u);
  EXPECT_EQ(*clear_history(database()), 0u);
  release();
  EXPECT_TRUE(rows().empty());
}

// A change whose row is one entry of game_mode_, counted when it runs.
struct CountedChange {
  int runs = 0;
  HistoryKind kind = HistoryKind::Applied;
  std::vector<HistoryEntry> operator()() {
    ++runs;
    return {HistoryEntry{*find_tweak("game-mode"), kApplied, kind}};
  }
};

TEST_F(HistoryTest, RecordingTakesAFreshIdAndTheCurrentTime) {
  test::SimTestMachine sim;
  auto clock = std::make_shared<test::FakeClock>();
  sim.machine().clock = clock;
  sim.machine().uuids = std::make_shared<test::SequentialUuidGenerator>();
  Console console;
  CountedChange apply;
  ASSERT_TRUE(change_with_history(*db_, sim.machine(), console, std::ref(apply)).ok());
  clock->advance(std::chrono::seconds(5));
  CountedChange restore{0, HistoryKind::RolledBack};
  ASSERT_TRUE(change_with_history(*db_, sim.machine(), console, std::ref(restore)).ok());

  const auto listed = rows();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], "00000000-0000-4000-8000-000000000002");
  EXPECT_EQ(listed[0]["timestamp"], 1704067205);
  EXPECT_EQ(listed[0]["rolled_back"], 1);
  EXPECT_EQ(listed[0]["rolled_back_at"], 1704067205);
  EXPECT_EQ(listed[1]["id"], "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(listed[1]["timestamp"], 1704067200);
  EXPECT_EQ(listed[1]["rolled_back"], 0);
  EXPECT_TRUE(listed[1]["rolled_back_at"].is_null());
}

TEST_F(HistoryTest, APoisonedLockRefusesTheChangeItself) {
  test::SimTestMachine sim;
  Console console;
  test::poison(*db_);
  CountedChange change;
  Result<void> recorded = change_with_history(*db_, sim.machine(), console, std::ref(change));
  ASSERT_FALSE(recorded.ok());
  EXPECT_EQ(recorded.error_text(), "poisoned lock: another task failed inside");
  EXPECT_EQ(change.runs, 0);
}

// The change was made and cannot be taken back here: the call says so
// rather than answering a change the history lacks.
TEST_F(HistoryTest, ARowThatCannotBeWrittenAfterTheChangeFailsTheCall) {
  test::SimTestMachine sim;
  Console console;
  ASSERT_TRUE(database().execute_sql("DROP TABLE optimisation_history", {}).ok());
  release();

  ::testing::internal::CaptureStderr();
  CountedChange change;
  Result<void> recorded = change_with_history(*db_, sim.machine(), console, std::ref(change));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Failed to record history: no such table: optimisation_history\n");
  ASSERT_FALSE(recorded.ok());
  EXPECT_EQ(recorded.error_text(),
            "The change was made, but its history could not be written: no such table: optimisation_history");
  EXPECT_EQ(change.runs, 1);
}

// The program's own database file, and a second connection to it as
// another process would hold it.
class SharedHistoryFile : public ::testing::Test {
 protected:
  SharedHistoryFile() {
    auto connection = open_connection(dir_ / "quillbright.db");
    EXPECT_TRUE(connection.ok());
    EXPECT_TRUE(execute_batch(connection->get(), "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;").ok());
    EXPECT_TRUE(run_migrations(connection->get()).ok());
    db_ = std::make_shared<PoisonMutex<Database>>(std::move(*connection));
    auto other = open_connection(dir_ / "quillbright.db");
    EXPECT_TRUE(other.ok());
    other_ = std::move(*other);
  }
  size_t row_count() {
    auto guard = db_->lock();
    auto result = newest_history_rows(**guard);
    EXPECT_TRUE(result.ok()) << result.error_text();
    return result ? result->size() : 0;
  }

  test::ScratchDir dir_;
  std::shared_ptr<PoisonMutex<Database>> db_;
  SqliteConnection other_;
  test::SimTestMachine sim_;
  Console console_{/*quiet_stdout=*/true};
};

TEST_F(SharedHistoryFile, WhileAnotherConnectionHoldsTheWriteLockNothingIsChanged) {
  ASSERT_TRUE(set_busy_wait(**db_->lock(), std::chrono::milliseconds(100)).ok());
  ASSERT_TRUE(execute_batch(other_.get(), "BEGIN IMMEDIATE").ok());
  CountedChange change;
  Result<void> recorded = change_with_history(*db_, sim_.machine(), console_, std::ref(change));
  ASSERT_FALSE(recorded.ok());
  EXPECT_EQ(recorded.error_text(),
            "Nothing was changed: the optimisation history cannot be written (database is locked)");
  EXPECT_EQ(change.runs, 0);
  ASSERT_TRUE(execute_batch(other_.get(), "COMMIT").ok());
  EXPECT_EQ(row_count(), 0u);

  // Once the lock is free again the same call goes through with its row.
  ASSERT_TRUE(change_with_history(*db_, sim_.machine(), console_, std::ref(change)).ok());
  EXPECT_EQ(change.runs, 1);
  EXPECT_EQ(row_count(), 1u);
}

TEST_F(SharedHistoryFile, ALockHeldForLessThanTheBusyWaitIsWaitedFor) {
  ASSERT_TRUE(execute_batch(other_.get(), "BEGIN IMMEDIATE").ok());
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(execute_batch(other_.get(), "COMMIT").ok());
  });
  CountedChange change;
  Result<void> recorded = change_with_history(*db_, sim_.machine(), console_, std::ref(change));
  holder.join();
  ASSERT_TRUE(recorded.ok()) << recorded.error_text();
  EXPECT_EQ(change.runs, 1);
  EXPECT_EQ(row_count(), 1u);
}

}  // namespace
}  // namespace qb
