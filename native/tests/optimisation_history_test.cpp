#include <gtest/gtest.h>

#include "support/migrated_database.h"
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
  ASSERT_TRUE(insert_history_row(database(), game_mode_, restored, {"r-1", 200, HistoryKind::RolledBack, "a-1"}).ok());
  release();

  // A rollback names the row it undid; any other row names none.
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(to_json_text(listed[0]),
            R"({"category":"gaming","error_message":null,"id":"r-1","name":"Enable Game Mode","new_value":"1",)"
            R"("previous_value":"1","rolled_back":1,"rolled_back_at":200,"success":1,"timestamp":200,"tweak_id":"game-mode",)"
            R"("undoes_id":"a-1"})");
  EXPECT_EQ(to_json_text(listed[1]),
            R"({"category":"gaming","error_message":null,"id":"a-1","name":"Enable Game Mode","new_value":"1",)"
            R"("previous_value":"1","rolled_back":0,"rolled_back_at":null,"success":1,"timestamp":100,"tweak_id":"game-mode",)"
            R"("undoes_id":null})");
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

}  // namespace
}  // namespace qb
