#include "tweaks/recorded_tweak_change.h"

#include <gtest/gtest.h>

#include "support/migrated_database.h"
#include "support/sim_test_machine.h"
#include "tweaks/optimisation_history.h"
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

TEST_F(RecordedTweakChange, AnUnknownIdOrARefusedWriteLeavesNoRow) {
  auto unknown = change_tweak_recorded(place(), "startup-delay ", TweakChange::Apply);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error_text(), "Unknown tweak: startup-delay ");

  sim_.set_elevated(false);
  auto refused = change_tweak_recorded(place(), "win32-priority-separation", TweakChange::Apply);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error_text().ends_with("(os error 5)")) << refused.error_text();
  EXPECT_TRUE(rows().empty());
}

TEST_F(RecordedTweakChange, ABrokenHistoryLockFailsTheCallAfterTheChangeWasMade) {
  test::poison(*db_);
  auto refused = change_tweak_recorded(place(), "startup-delay", TweakChange::Apply);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "poisoned lock: another task failed inside");
  EXPECT_TRUE(is_tweak_applied(*sim_.machine().registry, *find_tweak("startup-delay")));
}

}  // namespace
}  // namespace qb
