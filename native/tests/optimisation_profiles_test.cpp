#include <gtest/gtest.h>

#include "support/history_rows.h"

#include "support/migrated_database.h"
#include "support/sim_test_machine.h"
#include "tweaks/optimisation_history.h"
#include "tweaks/optimisation_profiles.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"

namespace qb {
namespace {

class ProfilesTest : public ::testing::Test {
 protected:
  std::vector<json> profiles() {
    auto listed = get_optimisation_profiles(*db_);
    EXPECT_TRUE(listed.ok()) << listed.error_text();
    std::vector<json> rows;
    if (listed) {
      for (const ProfileRecord& row : *listed) rows.push_back(json(record_json(row)));
    }
    return rows;
  }
  std::string id_of(const std::string& name) {
    for (const json& p : profiles()) {
      if (p["name"] == name) return p["id"];
    }
    ADD_FAILURE() << "no profile " << name;
    return {};
  }
  json apply(const std::string& id) {
    auto applied = apply_optimisation_profile(place(), id);
    EXPECT_TRUE(applied.ok()) << applied.error_text();
    return applied ? json(record_json(*applied)) : json();
  }

  std::shared_ptr<PoisonMutex<Database>> db_ = test::migrated_database();
  test::SimTestMachine sim_;
  Console console_;
  ChangeLock changes_;
  TweakWorkplace place() { return TweakWorkplace{sim_.machine(), *db_, console_, changes_}; }
};

TEST_F(ProfilesTest, SeededProfilesComeFirstAndCreatedOnesAfter) {
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Mine", "my tweaks",
                                          {"game-mode", "nope", "game-mode"})
                  .ok());
  const auto listed = profiles();
  ASSERT_EQ(listed.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(listed[i]["is_default"], 1);
    EXPECT_EQ(listed[i]["is_custom"], 0);
    EXPECT_EQ(listed[i]["tweak_ids"], "[]");
    EXPECT_EQ(listed[i]["created_by"], "system");
  }
  const json& mine = listed[3];
  EXPECT_EQ(mine["name"], "Mine");
  EXPECT_EQ(mine["description"], "my tweaks");
  EXPECT_EQ(mine["tweak_ids"], R"(["game-mode","nope","game-mode"])");
  EXPECT_EQ(mine["is_default"], 0);
  EXPECT_EQ(mine["is_custom"], 1);
  EXPECT_EQ(mine["created_by"], "user");
  EXPECT_EQ(mine["created_at"], mine["updated_at"]);
  EXPECT_EQ(mine["id"].get<std::string>().size(), 36u);
}

// A change whose row could not be written is not a success: the value
// changed, and the history lacks it until its pending entry is settled.
TEST_F(ProfilesTest, AChangeWhoseRowCannotBeWrittenIsNamedAndTheRunDoesNotSucceed) {
  test::refuse_history_rows_of(*db_, "advertising-id", "the disk is full");
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Last row lost", "", {"game-dvr", "advertising-id"})
                  .ok());
  Console quiet{/*quiet_stdout=*/true};
  ::testing::internal::CaptureStderr();
  auto applied = apply_optimisation_profile(TweakWorkplace{sim_.machine(), *db_, quiet, changes_}, id_of("Last row lost"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to record history: the disk is full\n");
  ASSERT_TRUE(applied.ok()) << applied.error_text();
  const std::string expected =
      R"({"applied":2,"failed":0,"inPlace":0,"leftOut":0,"message":"2 tweaks applied, 0 failed; the history row of )" +
      std::string(find_tweak("advertising-id")->name) +
      R"x( could not be written (the disk is full)","needsAdmin":0,"notTried":0,"success":false,"unknown":0})x";
  EXPECT_EQ(to_json_text(record_json(*applied)), expected);
}

TEST_F(ProfilesTest, DuplicateNameIsRefusedAndTheFirstStays) {
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Twice", "first", {"game-mode"}).ok());
  Result<void> again = create_optimisation_profile(*db_, sim_.machine(), "Twice", "second", {});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error_text(), "A profile named \"Twice\" already exists");
  // The page does not list the seeded profiles, so their names are refused
  // with a sentence of their own.
  for (const char* seeded : {"Gaming", "Balanced", "Performance"}) {
    EXPECT_EQ(create_optimisation_profile(*db_, sim_.machine(), seeded, "", {}).error_text(),
              std::string("\"") + seeded + "\" is reserved by Quillbright; choose another name");
  }
  // A name that differs only in letter case or white space at either end
  // reads as the stored one, which the refusal names.
  const struct {
    const char* name;
    const char* error;
  } alike[] = {
      {"twice", "A profile named \"Twice\" already exists"},
      {"TWICE ", "A profile named \"Twice\" already exists"},
      {"\xE3\x80\x80twice", "A profile named \"Twice\" already exists"},
      {"gaming ", "\"Gaming\" is reserved by Quillbright; choose another name"},
  };
  for (const auto& c : alike) {
    EXPECT_EQ(create_optimisation_profile(*db_, sim_.machine(), c.name, "", {"game-mode"}).error_text(), c.error) << c.name;
  }
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Twice more", "", {"game-mode"}).ok());
  const auto listed = profiles();
  ASSERT_EQ(listed.size(), 5u);
  for (const json& p : listed) {
    if (p["name"] == "Twice") EXPECT_EQ(p["description"], "first");
  }
}

// Another process may store the same name between the question and the
// insert: the constraint's refusal reads as the question's would. The
// trigger stands in for that process, storing the name just before.
TEST_F(ProfilesTest, ANameStoredByAnotherProcessMeanwhileGetsTheSameSentence) {
  {
    auto guard = db_->lock();
    ASSERT_TRUE((*guard)
                    ->execute_sql("CREATE TEMP TRIGGER meanwhile BEFORE INSERT ON optimisation_profiles "
                                  "WHEN NEW.id <> 'other' BEGIN "
                                  "INSERT INTO optimisation_profiles (id, name, is_default, is_custom, tweak_ids) "
                                  "VALUES ('other', NEW.name, 0, 1, '[]'); END",
                                  {})
                    .ok());
  }
  Result<void> created = create_optimisation_profile(*db_, sim_.machine(), "Race", "", {});
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error_text(), "A profile named \"Race\" already exists");
}

// The page has no limits of its own: what is refused here is refused on
// create and import alike, and whatever was stored exports and imports again.
TEST_F(ProfilesTest, LimitsRefuseWithASentenceAndStoreNothing) {
  const std::string long_name(257, 'n');
  const std::string long_description(2001, 'd');
  const std::string long_id(101, 'i');
  const std::vector<std::string> too_many(101, "game-dvr");
  struct Case {
    std::string name, description;
    std::vector<std::string> ids;
    std::string error;
  } cases[] = {
      {"   ", "", {"game-dvr"}, "Profile name must not be blank"},
      {"\xE3\x80\x80\xC2\xA0 ", "", {"game-dvr"}, "Profile name must not be blank"},
      {long_name, "", {"game-dvr"}, "Profile name must be at most 256 characters long"},
      {"a\nb", "", {"game-dvr"}, "Profile name must not contain control characters"},
      {"d", long_description, {"game-dvr"}, "Profile description must be at most 2000 characters long"},
      {"t", "", too_many, "A profile may hold at most 100 tweaks"},
      {"i", "", {"game-dvr", long_id}, "Tweak ids must be 1 to 100 characters without control characters"},
      {"e", "", {""}, "Tweak ids must be 1 to 100 characters without control characters"},
  };
  for (const Case& c : cases) {
    Result<void> created = create_optimisation_profile(*db_, sim_.machine(), c.name, c.description, c.ids);
    ASSERT_FALSE(created.ok()) << c.error;
    EXPECT_EQ(created.error_text(), c.error);
  }
  EXPECT_EQ(profiles().size(), 3u);
  // The limits themselves are allowed: 256 characters of a name counted as
  // characters, not bytes, and a multi-line description.
  const std::string wide_name = std::string(255, 'w') + "\xC3\xA9";
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), wide_name, std::string(1999, 'd') + "\n",
                                          std::vector<std::string>(100, std::string(100, 'i')))
                  .ok());
}

TEST_F(ProfilesTest, CustomProfilesAreBoundedInNumber) {
  {
    auto guard = db_->lock();
    for (int i = 0; i < 500; ++i) {
      ASSERT_TRUE(insert_profile(**guard, {"id-" + std::to_string(i), "p" + std::to_string(i), "", {}, 1}).ok());
    }
  }
  Result<void> over = create_optimisation_profile(*db_, sim_.machine(), "one more", "", {"game-dvr"});
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error_text(), "At most 500 profiles can be kept");
}

// An unknown id is counted and touches nothing; a repeated id is written
// once and is one tweak with its first, so the history holds one row for it
// and the counts name it once.
TEST_F(ProfilesTest, ApplyingCountsUnknownIdsAndRepeatsOnce) {
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Mixed", "",
                                          {"menu-show-delay", "unknown-id", "game-dvr", "menu-show-delay"})
                  .ok());
  EXPECT_EQ(to_json_text(apply(id_of("Mixed"))),
            R"({"applied":2,"failed":0,"inPlace":0,"leftOut":0,"message":"2 tweaks applied, 0 failed; 1 not )"
            R"(available in this version","needsAdmin":0,"notTried":0,"success":true,"unknown":1})");
  Registry& registry = *sim_.machine().registry;
  EXPECT_TRUE(is_tweak_applied(registry, *find_tweak("menu-show-delay")));
  EXPECT_TRUE(is_tweak_applied(registry, *find_tweak("game-dvr")));
  auto rows = test::history_rows_json(**db_->lock());
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->size(), 2u);

  // Applied again, everything is in place: nothing is written, no row.
  EXPECT_EQ(to_json_text(apply(id_of("Mixed"))),
            R"({"applied":0,"failed":0,"inPlace":2,"leftOut":0,"message":"0 tweaks applied, 0 failed; 2 already in )"
            R"(place; 1 not available in this version","needsAdmin":0,"notTried":0,"success":true,"unknown":1})");
  rows = test::history_rows_json(**db_->lock());
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->size(), 2u);
}

// Without elevation the machine's tweaks are left out, not tried: no
// refused write, no failed row; the reply names them and is no success.
TEST_F(ProfilesTest, MachineTweaksAreLeftOutWithoutElevationAndTheOthersStillApply) {
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Admin", "",
                                          {"win32-priority-separation", "game-dvr"})
                  .ok());
  sim_.set_elevated(false);
  EXPECT_EQ(to_json_text(apply(id_of("Admin"))),
            R"({"applied":1,"failed":0,"inPlace":0,"leftOut":0,"message":"1 tweak applied, 0 failed; left out, as )"
            R"(they need administrator rights: Optimise CPU Scheduling","needsAdmin":1,"notTried":0,"success":false,)"
            R"("unknown":0})");
  auto rows = test::history_rows_json(**db_->lock());
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0]["tweak_id"], "game-dvr");
}

// A reset writes the Windows default into a value another entry sets: both
// cannot hold at the end, so the state is applied and the reset left out,
// wherever it stands in the list, and the counts are what holds at the end.
// Two entries writing the same data to one value are written once and
// count once: one value changed, one tweak.
TEST_F(ProfilesTest, OfTwoEntriesWritingOneValueTheResetIsLeftOut) {
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Input", "",
                                          {"mouse-sensitivity", "keyboard-reset", "mouse-reset",
                                           "keyboard-repeat-delay", "game-dvr"})
                  .ok());
  EXPECT_EQ(to_json_text(apply(id_of("Input"))),
            R"x({"applied":3,"failed":0,"inPlace":0,"leftOut":1,"message":"3 tweaks applied, 0 failed; left out, as )x"
            R"x(they write the same value: Reset Keyboard Repeat Delay (kept Keyboard Repeat Delay)","needsAdmin":0,)x"
            R"x("notTried":0,"success":true,"unknown":0})x");
  Registry& registry = *sim_.machine().registry;
  for (const char* id : {"keyboard-repeat-delay", "mouse-sensitivity", "game-dvr"}) {
    EXPECT_TRUE(is_tweak_applied(registry, *find_tweak(id))) << id;
  }
  auto rows = test::history_rows_json(**db_->lock());
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->size(), 3u);

  // Every catalogue entry at once: the keyboard reset is left out, the
  // mouse reset is one tweak with the mouse speed, and every entry counted
  // as applied holds its value.
  std::vector<std::string> every;
  for (const TweakDefinition& t : registry_tweak_catalog()) every.emplace_back(t.id);
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Everything", "", every).ok());
  const json all = apply(id_of("Everything"));
  EXPECT_EQ(all["applied"].get<size_t>() + all["inPlace"].get<size_t>(), every.size() - 2);
  EXPECT_EQ(all["leftOut"], 1);
  EXPECT_EQ(all["failed"], 0);
  for (const TweakDefinition& t : registry_tweak_catalog()) {
    if (t.id != "keyboard-reset") EXPECT_TRUE(is_tweak_applied(registry, t)) << t.id;
  }
}

// Once the history cannot be written the run stops: what changed is
// counted, and what was not tried is named.
TEST_F(ProfilesTest, ARunTheHistoryStopsNamesWhatWasNotTried) {
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Halts", "",
                                          {"game-dvr", "menu-show-delay", "startup-delay"})
                  .ok());
  const std::string id = id_of("Halts");
  // The second entry's pending entry is refused.
  ASSERT_TRUE((*db_->lock())
                  ->execute_sql("CREATE TRIGGER refuse_menu BEFORE INSERT ON optimisation_history_pending "
                                "WHEN NEW.tweak_id = 'menu-show-delay' BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                                {})
                  .ok());
  const json halted = apply(id);
  EXPECT_EQ(to_json_text(halted),
            R"x({"applied":1,"failed":0,"inPlace":0,"leftOut":0,"message":"1 tweak applied, 0 failed; not tried: )x"
            R"x(Reduce Menu Show Delay, Remove Startup Delay (Nothing was changed: the optimisation history cannot be )x"
            R"x(written (disk full))","needsAdmin":0,"notTried":2,"success":false,"unknown":0})x");
  Registry& registry = *sim_.machine().registry;
  EXPECT_TRUE(is_tweak_applied(registry, *find_tweak("game-dvr")));
  EXPECT_FALSE(is_tweak_applied(registry, *find_tweak("menu-show-delay")));
  EXPECT_FALSE(is_tweak_applied(registry, *find_tweak("startup-delay")));
}

TEST_F(ProfilesTest, SeededProfileAppliesNothing) {
  EXPECT_EQ(to_json_text(apply("balanced")),
            R"({"applied":0,"failed":0,"inPlace":0,"leftOut":0,"message":"0 tweaks applied, 0 failed","needsAdmin":0,)"
            R"("notTried":0,"success":true,"unknown":0})");
  auto root = sim_.machine().registry->open_key(RegistryHive::CurrentUser, "", RegistryAccess::Read);
  ASSERT_TRUE(root.ok());
  EXPECT_TRUE((*root)->sub_key_names()->empty());
}

TEST_F(ProfilesTest, StoredListThatIsNotAnArrayOfTextsAppliesNothing) {
  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Edited", "", {"game-dvr"}).ok());
  const std::string id = id_of("Edited");
  for (const char* stored : {R"({"ids":["game-dvr"]})", R"(["game-dvr",1])", "garbage"}) {
    {
      auto guard = db_->lock();
      ASSERT_TRUE(guard.ok());
      ASSERT_TRUE((*guard)->execute_sql("UPDATE optimisation_profiles SET tweak_ids = ?1 WHERE id = ?2",
                                        {std::string(stored), id})
                      .ok());
    }
    EXPECT_EQ(apply(id)["applied"], 0) << stored;
    EXPECT_EQ(apply(id)["success"], true) << stored;
  }
}

TEST_F(ProfilesTest, UnknownOrDeletedProfileIsNotFound) {
  auto unknown = apply_optimisation_profile(place(), "nope");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error_text(), "Profile not found");

  ASSERT_TRUE(create_optimisation_profile(*db_, sim_.machine(), "Short-lived", "", {"game-dvr"}).ok());
  const std::string id = id_of("Short-lived");
  ASSERT_TRUE(delete_optimisation_profile(*db_, id).ok());
  EXPECT_EQ(delete_optimisation_profile(*db_, id).error_text(), "Profile not found");  // gone already
  EXPECT_EQ(delete_optimisation_profile(*db_, "nope").error_text(), "Profile not found");
  auto deleted = apply_optimisation_profile(place(), id);
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error_text(), "Profile not found");
  EXPECT_EQ(read_tweak_value(*sim_.machine().registry, *find_tweak("game-dvr")), "NotSet");
}

TEST_F(ProfilesTest, SeededProfilesAreNotDeleted) {
  for (const char* seeded : {"balanced", "gaming", "performance"}) {
    EXPECT_EQ(delete_optimisation_profile(*db_, seeded).error_text(), "Built-in profiles cannot be deleted");
  }
  EXPECT_EQ(profiles().size(), 3u);
}

TEST_F(ProfilesTest, PoisonedLockFailsEveryCommand) {
  test::poison(*db_);
  const std::string poisoned = "poisoned lock: another task failed inside";
  EXPECT_EQ(get_optimisation_profiles(*db_).error_text(), poisoned);
  EXPECT_EQ(create_optimisation_profile(*db_, sim_.machine(), "x", "", {}).error_text(), poisoned);
  EXPECT_EQ(delete_optimisation_profile(*db_, "balanced").error_text(), poisoned);
  EXPECT_EQ(apply_optimisation_profile(place(), "balanced").error_text(), poisoned);
}

}  // namespace
}  // namespace qb
