#include "tweaks/recorded_run.h"

#include <gtest/gtest.h>

#include "support/history_rows.h"

#include <algorithm>

#include "database/migrations.h"
#include "database/write_transaction.h"
#include "platform/file_lock.h"
#include "support/migrated_database.h"
#include "support/scratch_dir.h"
#include "support/sim_test_machine.h"
#include "tweaks/change_fault_hook.h"
#include "tweaks/history_journal.h"
#include "tweaks/registry_access.h"
#include "tweaks/tweak_catalog.h"

namespace qb {
namespace {

// The program's own database file and change lock, and a second connection
// and lock on them as another process (or a look from outside during a
// change) would hold them.
class RecordedRunTest : public ::testing::Test {
 protected:
  RecordedRunTest() {
    auto connection = open_connection(dir_ / "quillbright.db");
    EXPECT_TRUE(connection.ok());
    EXPECT_TRUE(execute_batch(connection->get(), "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;").ok());
    EXPECT_TRUE(run_migrations(connection->get()).ok());
    db_ = std::make_shared<PoisonMutex<Database>>(std::move(*connection));
    auto other = open_connection(dir_ / "quillbright.db");
    EXPECT_TRUE(other.ok());
    other_ = std::make_unique<Database>(std::move(*other));
  }

  TweakWorkplace place() { return TweakWorkplace{sim_.machine(), *db_, console_, changes_}; }
  // The data folder's lock as another process opens it, waiting `wait`.
  std::unique_ptr<ChangeLock> other_process_lock(std::chrono::milliseconds wait = kChangeLockWait) {
    auto file = open_file_lock(dir_ / "changes.lock");
    EXPECT_TRUE(file.ok()) << file.error_text();
    return std::make_unique<ChangeLock>(std::move(*file), wait);
  }

  int64_t pending_seen_from_outside() { return count_pending_changes(*other_).value(); }
  std::vector<json> rows() { return test::history_rows_json(*other_).value(); }
  std::string value_of(const char* id) { return read_tweak_value(*sim_.machine().registry, *find_tweak(id)); }

  RecordedStep apply(RecordedRun& run, const char* id, const std::function<void()>& while_writing = {}) {
    const TweakDefinition tweak = *find_tweak(id);
    return run.change(tweak, HistoryKind::Applied, [&](const BeforeWrite& before_write) {
      return apply_registry_tweak(*sim_.machine().registry, tweak,
                                  [&](const std::string& previous, const std::string& target) -> Result<void> {
                                    auto allowed = before_write(previous, target);
                                    if (allowed && while_writing) while_writing();
                                    return allowed;
                                  });
    });
  }

  test::ScratchDir dir_;
  std::shared_ptr<PoisonMutex<Database>> db_;
  std::unique_ptr<Database> other_;
  test::SimTestMachine sim_;
  Console console_{/*quiet_stdout=*/true};
  ChangeLock changes_{open_file_lock(dir_ / "changes.lock").value()};
};

// What is about to change is on the disk before the registry is written,
// and leaves when the row is written.
TEST_F(RecordedRunTest, TheHistorySaysWhatIsAboutToChangeBeforeTheRegistryIsWritten) {
  auto run = RecordedRun::open(place());
  ASSERT_TRUE(run.ok());
  int64_t pending_during_write = -1;
  std::string value_during_write;
  const RecordedStep step = apply(*run, "startup-delay", [&] {
    pending_during_write = pending_seen_from_outside();
    value_during_write = value_of("startup-delay");
  });
  ASSERT_TRUE(step.tried);
  ASSERT_TRUE(step.outcome.ok()) << step.outcome.error_text();
  EXPECT_TRUE(step.changed());
  EXPECT_EQ(pending_during_write, 1);
  EXPECT_EQ(value_during_write, std::string(kNotSet));
  EXPECT_EQ(pending_seen_from_outside(), 0);
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["new_value"], "0");
}

TEST_F(RecordedRunTest, APoisonedLockRefusesTheRunBeforeAnyChange) {
  test::poison(*db_);
  auto run = RecordedRun::open(place());
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error_text(), "poisoned lock: another task failed inside");
}

// When the history cannot say what is about to change, nothing changes,
// and the rest of the run is not tried either.
TEST_F(RecordedRunTest, APendingEntryThatCannotBeWrittenStopsTheRunUnchanged) {
  ASSERT_TRUE(set_busy_wait(**db_->lock(), std::chrono::milliseconds(50)).ok());
  ASSERT_TRUE(other_->execute_sql("BEGIN IMMEDIATE", {}).ok());
  auto run = RecordedRun::open(place());
  ASSERT_TRUE(run.ok());
  const RecordedStep first = apply(*run, "startup-delay");
  EXPECT_FALSE(first.tried);
  EXPECT_EQ(first.outcome.error_text(),
            "Nothing was changed: the optimisation history cannot be written (database is locked)");
  ASSERT_TRUE(other_->execute_sql("COMMIT", {}).ok());
  const RecordedStep second = apply(*run, "menu-show-delay");
  EXPECT_FALSE(second.tried);
  EXPECT_EQ(second.outcome.error_text(), first.outcome.error_text());
  EXPECT_EQ(value_of("startup-delay"), std::string(kNotSet));
  EXPECT_EQ(value_of("menu-show-delay"), std::string(kNotSet));
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(single_change_result(apply(*run, "game-dvr")).error_text(), first.outcome.error_text());
}

// The row cannot be written after the change: the answer says the change
// was made, and the pending entry stays until the history takes its row;
// no later change is made before. A write the registry refused is no
// change, whatever the history did.
TEST_F(RecordedRunTest, AfterTheWriteTheAnswerSaysWhetherAnythingChanged) {
  ASSERT_TRUE(other_->execute_sql("DROP TABLE optimisation_history", {}).ok());
  {
    auto run = RecordedRun::open(place());
    ASSERT_TRUE(run.ok());
    sim_.set_elevated(false);
    ::testing::internal::CaptureStderr();
    const Result<TweakOutcome> refused = single_change_result(apply(*run, "win32-priority-separation"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused.error_text().ends_with("(os error 5)")) << refused.error_text();
    sim_.set_elevated(true);
  }
  EXPECT_EQ(value_of("win32-priority-separation"), std::string(kNotSet));
  {
    // The refused write's entry is settled as a change of nothing.
    auto run = RecordedRun::open(place());
    ASSERT_TRUE(run.ok()) << run.error_text();
    ::testing::internal::CaptureStderr();
    const Result<TweakOutcome> changed = single_change_result(apply(*run, "startup-delay"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to record history: no such table: optimisation_history\n");
    EXPECT_EQ(changed.error_text(),
              "The change was made, but its history could not be written: no such table: optimisation_history");
    // The rest of the run is not made: the history would not take its rows.
    const RecordedStep next = apply(*run, "menu-show-delay");
    EXPECT_FALSE(next.tried);
    EXPECT_EQ(next.outcome.error_text(),
              "Nothing was changed: the optimisation history cannot be written (no such table: optimisation_history)");
  }
  EXPECT_EQ(value_of("startup-delay"), "0");
  EXPECT_EQ(value_of("menu-show-delay"), std::string(kNotSet));
  EXPECT_EQ(pending_seen_from_outside(), 1);
  // Nor does the next run change anything while that row cannot be written.
  ::testing::internal::CaptureStderr();
  auto refused = RecordedRun::open(place());
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(),
            "Nothing was changed: the history row of an earlier change (Remove Startup Delay) cannot be written yet "
            "(no such table: optimisation_history); no change is made until it is");
  EXPECT_EQ(pending_seen_from_outside(), 1);
}

// What a process that ended between a change and its row leaves behind:
// each entry is settled by the value the registry holds now.
TEST_F(RecordedRunTest, AStartSettlesEachPendingEntryByTheRegistry) {
  struct Case {
    const char* tweak;
    const char* previous;
    const char* target;
    const char* now;  // set in the registry before settling; nullptr leaves it as it is
    HistoryKind kind;
    bool row;
    int success;
    const char* undoes = "";  // a rollback's link to the row it undid
  };
  const Case cases[] = {
      {"startup-delay", "NotSet", "0", "0", HistoryKind::Applied, true, 1},            // written, killed
      {"menu-show-delay", "NotSet", "0", nullptr, HistoryKind::Applied, false, 0},     // killed before the write
      {"mouse-hover-time", "10", "400", "400", HistoryKind::RolledBack, true, 1},      // a restore that landed
      {"game-dvr", "1", "0", "7", HistoryKind::Restored, true, 0},                     // changed to something else
      {"mouse-acceleration", "0", "1", "1", HistoryKind::RolledBack, true, 1, "undone-row"},  // a rollback of one row
  };
  Registry& registry = *sim_.machine().registry;
  int n = 0;
  for (const Case& c : cases) {
    const TweakDefinition tweak = *find_tweak(c.tweak);
    if (c.now) ASSERT_TRUE(write_registry_value(registry, tweak.registry_path, tweak.registry_value_name,
                                                tweak.registry_type, c.now).ok());
    const HistoryRow row{"pending-" + std::to_string(++n), 1000 + n, c.kind, c.undoes};
    ASSERT_TRUE(record_pending_change(*other_, pending_change(tweak, c.kind, row, c.previous, c.target)).ok());
  }
  const Result<SettledChanges> settled = settle_pending_changes(**db_->lock(), registry);
  ASSERT_TRUE(settled.ok()) << settled.error_text();
  EXPECT_EQ(settled->completed, 4);
  EXPECT_EQ(settled->dropped, 1);
  EXPECT_EQ(pending_seen_from_outside(), 0);
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 4u);
  n = 0;
  for (const Case& c : cases) {
    const std::string id = "pending-" + std::to_string(++n);
    const auto found = std::find_if(listed.begin(), listed.end(), [&](const json& r) { return r["id"] == id; });
    ASSERT_EQ(found != listed.end(), c.row) << c.tweak;
    if (!c.row) continue;
    const json& r = *found;
    EXPECT_EQ(r["tweak_id"], c.tweak);
    EXPECT_EQ(r["previous_value"], c.previous);
    EXPECT_EQ(r["new_value"], c.now);
    EXPECT_EQ(r["success"], c.success);
    EXPECT_EQ(r["timestamp"], 1000 + n);
    EXPECT_EQ(r["rolled_back"], c.kind == HistoryKind::RolledBack ? 1 : 0);
    EXPECT_EQ(r["rolled_back_at"].is_null(), c.kind == HistoryKind::Applied);
    EXPECT_EQ(r["undoes_id"].is_null(), std::string(c.undoes).empty()) << c.tweak;
    if (!r["undoes_id"].is_null()) EXPECT_EQ(r["undoes_id"], c.undoes);
  }
}

// While a change is under way, from its read to its row, another process
// on the same data folder neither changes a value nor settles the change's
// pending entry: it waits, or is refused once its wait is over, and has the
// lock as soon as the run ends.
TEST_F(RecordedRunTest, AnotherProcessWaitsForTheChangeAndItsRow) {
  const auto other = other_process_lock(std::chrono::milliseconds(100));
  PoisonMutex<Database> other_db(open_connection(dir_ / "quillbright.db").value());
  const TweakWorkplace other_place{sim_.machine(), other_db, console_, *other};
  std::string refused;
  bool free_meanwhile = true;
  {
    auto run = RecordedRun::open(place());
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(single_change_result(apply(*run, "startup-delay", [&] {
                  free_meanwhile = other->try_take().has_value();
                  const auto taken = other->take();
                  refused = taken ? "taken" : taken.error_text();
                  settle_left_pending_now(other_place);
                  EXPECT_EQ(pending_seen_from_outside(), 1) << "the change's own entry was settled by another";
                })).ok());
  }
  EXPECT_FALSE(free_meanwhile);
  EXPECT_EQ(refused,
            "Nothing was changed: another change of tweak values, in this or another Quillbright process, did not "
            "end within 100 ms");
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(pending_seen_from_outside(), 0);
  EXPECT_TRUE(other->try_take().has_value());
}

// A change of another process refused for want of the lock changes nothing
// and writes nothing, also no pending entry.
TEST_F(RecordedRunTest, ARunRefusedTheLockChangesNothing) {
  const auto holder = other_process_lock();
  auto held = holder->take();
  ASSERT_TRUE(held.ok());
  ChangeLock impatient(open_file_lock(dir_ / "changes.lock").value(), std::chrono::milliseconds(50));
  auto run = RecordedRun::open(TweakWorkplace{sim_.machine(), *db_, console_, impatient});
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error().kind, ErrorKind::Busy);
  EXPECT_EQ(run.error_text(), changes_busy_text(std::chrono::milliseconds(50)));
  EXPECT_EQ(value_of("startup-delay"), std::string(kNotSet));
  EXPECT_EQ(pending_seen_from_outside(), 0);
}

// An entry found under the lock was left by a process that ended; a run
// settles it before its own change, so the history says the two changes
// in the order the registry saw them, and the newest row is the value.
TEST_F(RecordedRunTest, ARunSettlesWhatAnEndedProcessLeftBeforeItsOwnChange) {
  const TweakDefinition tweak = *find_tweak("startup-delay");
  Registry& registry = *sim_.machine().registry;
  // Ended after its write: entry and value, no row.
  ASSERT_TRUE(record_pending_change(*other_, pending_change(tweak, HistoryKind::Applied,
                                                             HistoryRow{"ended", 1000, HistoryKind::Applied},
                                                             std::string(kNotSet), "0"))
                  .ok());
  ASSERT_TRUE(write_registry_value(registry, tweak.registry_path, tweak.registry_value_name, tweak.registry_type, "0")
                  .ok());
  {
    auto run = RecordedRun::open(place());
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(pending_seen_from_outside(), 0);
    ASSERT_TRUE(single_change_result(run->change(tweak, HistoryKind::RolledBack, [&](const BeforeWrite& before) {
                  return restore_tweak_value(registry, tweak, before);
                })).ok());
  }
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["id"], "ended");
  EXPECT_EQ(listed[1]["new_value"], "0");
  EXPECT_EQ(listed[0]["previous_value"], "0");
  EXPECT_EQ(listed[0]["new_value"], std::string(kNotSet));
  EXPECT_EQ(value_of("startup-delay"), std::string(kNotSet));
}

TEST(ChangeFaultPlan, NamesAPointAndACountFromOne) {
  EXPECT_EQ(parse_change_fault_plan("written:3")->count, 3);
  EXPECT_EQ(parse_change_fault_plan("written:3")->point, ChangeFaultPoint::Written);
  EXPECT_EQ(parse_change_fault_plan("pending:1")->point, ChangeFaultPoint::Pending);
  for (const char* refused : {"", "written", "written:", "written:0", "written:-1", "written:2x", "other:1", ":1"}) {
    EXPECT_FALSE(parse_change_fault_plan(refused).has_value()) << refused;
  }
}

TEST(ChangePausePlan, NamesAPointAndALengthInMilliseconds) {
  EXPECT_EQ(parse_change_pause_plan("written:3500")->length, std::chrono::milliseconds(3500));
  EXPECT_EQ(parse_change_pause_plan("written:3500")->point, ChangeFaultPoint::Written);
  EXPECT_EQ(parse_change_pause_plan("pending:1")->point, ChangeFaultPoint::Pending);
  for (const char* refused :
       {"", "written", "written:", "written:0", "written:-5", "written:3s", "written:1.5", "paused:10"}) {
    EXPECT_FALSE(parse_change_pause_plan(refused).has_value()) << refused;
  }
}

}  // namespace
}  // namespace qb
