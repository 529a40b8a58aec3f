#include "tweaks/recorded_tweak_change.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/migrated_database.h"
#include "support/sim_test_machine.h"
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
    return result ? *result : std::vector<json>{};
  }
  TweakWorkplace place() { return TweakWorkplace{sim_.machine(), *db_, console_}; }

  test::SimTestMachine sim_;
  std::shared_ptr<PoisonMutex<Database>> db_ = test::migrated_database();
  Console console_{/*quiet_stdout=*/true};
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
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 8; ++i) {
        const TweakChange change = (t + i) % 2 == 0 ? TweakChange::Apply : TweakChange::Restore;
        EXPECT_TRUE(change_tweak_recorded(place(), "startup-delay", change).ok());
      }
    });
  }
  for (auto& t : threads) t.join();

  auto guard = db_->lock();
  auto rows = (*guard)->query_rows("SELECT previous_value, new_value FROM optimisation_history ORDER BY rowid", {});
  ASSERT_TRUE(rows.ok()) << rows.error_text();
  ASSERT_EQ(rows->size(), 48u);
  // Each row starts from the value the row before it left, and the last
  // row's value is what the machine holds.
  for (size_t i = 1; i < rows->size(); ++i) {
    EXPECT_EQ((*rows)[i]["previous_value"], (*rows)[i - 1]["new_value"]) << "row " << i;
  }
  const auto now = read_registry_value(*sim_.machine().registry, tweak.registry_path, tweak.registry_value_name);
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(rows->back()["new_value"], *now);
}

}  // namespace
}  // namespace qb
