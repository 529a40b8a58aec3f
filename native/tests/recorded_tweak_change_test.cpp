#include "tweaks/recorded_tweak_change.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "support/history_rows.h"
#include "support/migrated_database.h"
#include "support/sim_test_machine.h"
#include "tweaks/history_journal.h"
#include "tweaks/optimisation_history.h"
#include "tweaks/registry_access.h"
#include "tweaks/tweak_catalog.h"

namespace qb {
namespace {

class RecordedTweakChange : public ::testing::Test {
 protected:
  std::vector<json> rows() {
    auto guard = db_->lock();
    auto result = newest_history_rows(**guard);
    EXPECT_TRUE(result.ok()) << result.error_text();
    std::vector<json> listed;
    if (result) {
      for (const HistoryRecord& row : *result) listed.push_back(json(record_json(row)));
    }
    return listed;
  }
  TweakWorkplace place() { return TweakWorkplace{sim_.machine(), *db_, console_, changes_}; }

  test::SimTestMachine sim_;
  std::shared_ptr<PoisonMutex<Database>> db_ = test::migrated_database();
  Console console_{/*quiet_stdout=*/true};
  ChangeLock changes_;
};

TEST_F(RecordedTweakChange, ApplyAndRestoreEachAnswerTheReadBackAndLeaveTheirRow) {
  auto applied = change_tweak_recorded(place(), "startup-delay", TweakChange::Apply);
  ASSERT_TRUE(applied.ok()) << applied.error_text();
  EXPECT_EQ(applied->new_value, "0");
  auto restored = change_tweak_recorded(place(), "startup-delay", TweakChange::Restore);
  ASSERT_TRUE(restored.ok()) << restored.error_text();
  EXPECT_EQ(restored->previous_value, "0");
  EXPECT_EQ(restored->new_value, std::string(kNotSet));

  const auto listed = rows();
  ASSERT_EQ(listed.size(), 2u);
  int rolled_back = 0;
  for (const json& row : listed) {
    EXPECT_EQ(row["tweak_id"], "startup-delay");
    rolled_back += row["rolled_back"].get<int>();
  }
  EXPECT_EQ(rolled_back, 1);
}

// A rollback puts back the exact value the change found, which need not be
// the Windows default; a value that did not exist is removed again.
TEST_F(RecordedTweakChange, ARollbackWritesTheRowsEarlierValueBack) {
  const TweakDefinition menu = *find_tweak("menu-show-delay");
  ASSERT_TRUE(write_registry_value(*sim_.machine().registry, menu.registry_path, menu.registry_value_name,
                                   menu.registry_type, "200")
                  .ok());
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Apply).ok());
  ASSERT_TRUE(change_tweak_recorded(place(), "startup-delay", TweakChange::Apply).ok());
  const auto applied = rows();
  ASSERT_EQ(applied.size(), 2u);
  const std::string startup_row = applied[0]["id"];
  const std::string menu_row = applied[1]["id"];
  ASSERT_EQ(applied[1]["previous_value"], "200");

  // The Windows default (400) is not what the user had.
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Restore).ok());
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, menu), "400");
  auto back = roll_back_history_row(place(), "menu-show-delay", menu_row);
  ASSERT_TRUE(back.ok()) << back.error_text();
  EXPECT_TRUE(back->success);
  EXPECT_EQ(back->previous_value, "400");
  EXPECT_EQ(back->new_value, "200");
  EXPECT_EQ(back->message, "Tweak 'Reduce Menu Show Delay' rolled back to its earlier value (200)");
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, menu), "200");

  auto removed = roll_back_history_row(place(), "startup-delay", startup_row);
  ASSERT_TRUE(removed.ok()) << removed.error_text();
  EXPECT_EQ(removed->new_value, std::string(kNotSet));
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, *find_tweak("startup-delay")), std::string(kNotSet));

  const auto listed = rows();
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[0]["rolled_back"], 1);
  EXPECT_EQ(listed[0]["previous_value"], "0");
  EXPECT_EQ(listed[0]["new_value"], std::string(kNotSet));
  // Each rollback names the row it undid; the Restore to the Windows
  // default undid no row of its own choosing, and no other row names one.
  EXPECT_EQ(listed[0]["undoes_id"], startup_row);
  EXPECT_EQ(listed[1]["undoes_id"], menu_row);
  for (size_t i = 2; i < listed.size(); ++i) EXPECT_TRUE(listed[i]["undoes_id"].is_null()) << i;

  // A row of another tweak, an unknown row and a failed row are refused and
  // change nothing.
  struct Refusal {
    const char* tweak;
    std::string row;
    const char* text;
  };
  sim_.set_elevated(false);
  ASSERT_FALSE(change_tweak_recorded(place(), "win32-priority-separation", TweakChange::Apply).ok());
  const std::string failed_row = rows()[0]["id"];
  sim_.set_elevated(true);
  const Refusal refusals[] = {
      {"startup-delay", menu_row, "No history entry "},
      {"menu-show-delay", "no-such-row", "No history entry "},
      {"win32-priority-separation", failed_row, "A change that did not go through has nothing to roll back"},
      {"no-such-tweak", menu_row, "Unknown tweak: no-such-tweak"},
  };
  for (const Refusal& r : refusals) {
    auto refused = roll_back_history_row(place(), r.tweak, r.row);
    ASSERT_FALSE(refused.ok()) << r.tweak;
    EXPECT_TRUE(refused.error_text().starts_with(r.text)) << refused.error_text();
  }
  EXPECT_EQ(rows().size(), 6u);
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, menu), "200");
}

// A change that finds its value already at its target, read under the
// change lock, writes nothing and leaves no row, and its answer says so:
// an apply, a restore and a rollback alike.
TEST_F(RecordedTweakChange, AChangeOfNothingLeavesNoRowAndSaysSo) {
  const TweakDefinition menu = *find_tweak("menu-show-delay");
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Apply).ok());
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Restore).ok());
  const std::string restore_row = rows()[0]["id"];  // 0 -> 400
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Apply).ok());
  struct Case {
    const char* what;
    std::function<Result<TweakOutcome>()> change;
    const char* value;  // where it already is
    const char* message;
  };
  const Case cases[] = {
      {"apply", [&] { return change_tweak_recorded(place(), "menu-show-delay", TweakChange::Apply); }, "0",
       "Tweak 'Reduce Menu Show Delay' was already applied; nothing was changed"},
      // The restore row found 0, which the apply after it put back.
      {"rollback", [&] { return roll_back_history_row(place(), "menu-show-delay", restore_row); }, "0",
       "Tweak 'Reduce Menu Show Delay' was already at its earlier value (0); nothing was changed"},
      {"restore",
       [&] {
         EXPECT_TRUE(write_registry_value(*sim_.machine().registry, menu.registry_path, menu.registry_value_name,
                                          menu.registry_type, "400")
                         .ok());
         return change_tweak_recorded(place(), "menu-show-delay", TweakChange::Restore);
       },
       "400", "Tweak 'Reduce Menu Show Delay' was already at the Windows default; nothing was changed"},
  };
  for (const Case& c : cases) {
    const size_t before = rows().size();
    Result<TweakOutcome> outcome = c.change();
    ASSERT_TRUE(outcome.ok()) << c.what << ": " << outcome.error_text();
    EXPECT_TRUE(outcome->success) << c.what;
    EXPECT_EQ(outcome->previous_value, c.value) << c.what;
    EXPECT_EQ(outcome->new_value, c.value) << c.what;
    EXPECT_EQ(outcome->message, c.message) << c.what;
    EXPECT_EQ(rows().size(), before) << c.what;
    EXPECT_EQ(read_tweak_value(*sim_.machine().registry, menu), c.value) << c.what;
  }
  // No row of the history is a change of nothing.
  for (const json& row : rows()) EXPECT_NE(row["previous_value"], row["new_value"]) << row.dump();
}

// A row already rolled back is not rolled back again: that would undo the
// change made after the rollback, not the row's.
TEST_F(RecordedTweakChange, ARowAlreadyRolledBackIsRefused) {
  const TweakDefinition menu = *find_tweak("menu-show-delay");
  ASSERT_TRUE(write_registry_value(*sim_.machine().registry, menu.registry_path, menu.registry_value_name,
                                   menu.registry_type, "400")
                  .ok());
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Apply).ok());
  const std::string applied_row = rows()[0]["id"];
  auto first = roll_back_history_row(place(), "menu-show-delay", applied_row);
  ASSERT_TRUE(first.ok()) << first.error_text();
  ASSERT_EQ(first->new_value, "400");
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Apply).ok());

  auto again = roll_back_history_row(place(), "menu-show-delay", applied_row);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error_text(),
            "Nothing was changed: this change of Reduce Menu Show Delay (400 → 0) was already rolled back");
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, menu), "0");
  EXPECT_EQ(rows().size(), 3u);
  // The change made after the rollback is its own row, and rolls back.
  const std::string later_row = rows()[0]["id"];
  auto later = roll_back_history_row(place(), "menu-show-delay", later_row);
  ASSERT_TRUE(later.ok()) << later.error_text();
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, menu), "400");
}

// A change answered as made but without its row leaves its pending entry;
// no change comes after it until that row can be written, so the entry is
// never judged against a value moved on and dropped.
TEST_F(RecordedTweakChange, NoChangeIsMadeWhileAnEarlierOnesRowCannotBeWritten) {
  const TweakDefinition menu = *find_tweak("menu-show-delay");
  Registry& registry = *sim_.machine().registry;
  ASSERT_TRUE(write_registry_value(registry, menu.registry_path, menu.registry_value_name, menu.registry_type, "400")
                  .ok());
  test::refuse_history_rows_of(*db_, "menu-show-delay", "the disk is full");
  ::testing::internal::CaptureStderr();
  auto applied = change_tweak_recorded(place(), "menu-show-delay", TweakChange::Apply);
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error_text(), std::string(kChangeUnrecorded) + ": the disk is full");
  const std::string refusal =
      "Nothing was changed: the history row of an earlier change (Reduce Menu Show Delay) cannot be written yet "
      "(the disk is full); no change is made until it is";
  // Neither of the same value nor of another.
  for (const auto& [id, change] : {std::pair{"menu-show-delay", TweakChange::Restore},
                                   std::pair{"startup-delay", TweakChange::Apply}}) {
    auto refused = change_tweak_recorded(place(), id, change);
    ASSERT_FALSE(refused.ok()) << id;
    EXPECT_EQ(refused.error_text(), refusal) << id;
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_tweak_value(registry, menu), "0");
  EXPECT_EQ(read_tweak_value(registry, *find_tweak("startup-delay")), std::string(kNotSet));
  EXPECT_TRUE(rows().empty());

  // Once the history takes rows again, the change gets its row first.
  ASSERT_TRUE((*db_->lock())->execute_sql("DROP TRIGGER \"refuse menu-show-delay\"", {}).ok());
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Restore).ok());
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["previous_value"], "400");
  EXPECT_EQ(listed[1]["new_value"], "0");
  EXPECT_EQ(listed[0]["previous_value"], "0");
  EXPECT_EQ(listed[0]["new_value"], "400");
  EXPECT_EQ(count_pending_changes(**db_->lock()).value(), 0);
}

// A rollback whose row could not be written at first gets it when its
// pending entry is settled, by the next change, and that row still names the
// row it undid: the pages mark that row, not another with the same values.
TEST_F(RecordedTweakChange, ARollbackRecordedLateStillNamesTheRowItUndid) {
  ASSERT_TRUE(change_tweak_recorded(place(), "menu-show-delay", TweakChange::Apply).ok());
  const std::string applied_row = rows()[0]["id"];
  test::refuse_history_rows_of(*db_, "menu-show-delay", "the disk is full");
  ::testing::internal::CaptureStderr();
  auto back = roll_back_history_row(place(), "menu-show-delay", applied_row);
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(back.ok());
  EXPECT_EQ(back.error_text(), std::string(kChangeUnrecorded) + ": the disk is full");
  ASSERT_EQ(rows().size(), 1u);
  ASSERT_TRUE((*db_->lock())->execute_sql("DROP TRIGGER \"refuse menu-show-delay\"", {}).ok());

  ASSERT_TRUE(change_tweak_recorded(place(), "startup-delay", TweakChange::Apply).ok());
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["tweak_id"], "startup-delay");
  EXPECT_EQ(listed[1]["tweak_id"], "menu-show-delay");
  EXPECT_EQ(listed[1]["rolled_back"], 1);
  EXPECT_EQ(listed[1]["new_value"], read_tweak_value(*sim_.machine().registry, *find_tweak("menu-show-delay")));
  EXPECT_EQ(listed[1]["undoes_id"], applied_row);
}

// An unknown id changed nothing and is no row; a refused write was a
// change tried on the machine and is kept as a failed row with its reason.
TEST_F(RecordedTweakChange, AnUnknownIdLeavesNoRowARefusedWriteAFailedOne) {
  auto unknown = change_tweak_recorded(place(), "startup-delay ", TweakChange::Apply);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error_text(), "Unknown tweak: startup-delay ");
  EXPECT_TRUE(rows().empty());

  sim_.set_elevated(false);
  auto refused = change_tweak_recorded(place(), "win32-priority-separation", TweakChange::Apply);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error_text().ends_with("(os error 5)")) << refused.error_text();
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["success"], 0);
  EXPECT_EQ(listed[0]["error_message"], refused.error_text());
}

// The history is taken before the registry: a change it could not record
// is not made.
TEST_F(RecordedTweakChange, ABrokenHistoryLockFailsTheCallBeforeAnyChange) {
  test::poison(*db_);
  auto refused = change_tweak_recorded(place(), "startup-delay", TweakChange::Apply);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "poisoned lock: another task failed inside");
  EXPECT_FALSE(is_tweak_applied(*sim_.machine().registry, *find_tweak("startup-delay")));
}

// Every key opened takes a moment, as a busy registry would: two changes of
// one value that are not kept apart then interleave almost every time.
class SlowRegistry : public Registry {
 public:
  explicit SlowRegistry(std::shared_ptr<Registry> target) : target_(std::move(target)) {}
  Result<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive, const std::string& path,
                                                RegistryAccess access) override {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    return target_->open_key(hive, path, access);
  }
  Result<std::unique_ptr<RegistryKey>> create_key(RegistryHive hive, const std::string& path,
                                                  RegistryAccess access) override {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    return target_->create_key(hive, path, access);
  }

 private:
  std::shared_ptr<Registry> target_;
};

TEST_F(RecordedTweakChange, ConcurrentChangesOfOneTweakLeaveAHistoryThatChains) {
  sim_.machine().registry = std::make_shared<SlowRegistry>(sim_.machine().registry);
  const TweakDefinition tweak = *find_tweak("startup-delay");
  std::vector<std::thread> threads;
  std::atomic<size_t> already{0};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([this, t, &already] {
      for (int i = 0; i < 8; ++i) {
        const TweakChange change = (t + i) % 2 == 0 ? TweakChange::Apply : TweakChange::Restore;
        auto outcome = change_tweak_recorded(place(), "startup-delay", change);
        EXPECT_TRUE(outcome.ok());
        if (outcome && was_already_at_target(*outcome)) ++already;
      }
    });
  }
  for (auto& t : threads) t.join();

  auto guard = db_->lock();
  auto rows = (*guard)->query_rows("SELECT previous_value, new_value FROM optimisation_history ORDER BY rowid", {});
  ASSERT_TRUE(rows.ok()) << rows.error_text();
  // Every change made a row, and only those: one that found its target in
  // place said so instead.
  ASSERT_EQ(rows->size() + already, 48u);
  ASSERT_FALSE(rows->empty());
  // Each row starts from the value the row before it left, and the last
  // row's value is what the machine holds.
  for (size_t i = 1; i < rows->size(); ++i) {
    EXPECT_EQ((*rows)[i]["previous_value"], (*rows)[i - 1]["new_value"]) << "row " << i;
    EXPECT_NE((*rows)[i]["previous_value"], (*rows)[i]["new_value"]) << "row " << i;
  }
  const auto now = read_registry_value(*sim_.machine().registry, tweak.registry_path, tweak.registry_value_name);
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(rows->back()["new_value"], *now);
}

}  // namespace
}  // namespace qb
