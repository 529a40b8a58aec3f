/*
 * Drives the profile, restore-point and change-lock commands through SimCommandApp. The checks use
 * ok for the result JSON of a call that succeeds, error for its error text, and succeeds for a
 * bare pass or fail. dispatch sends a command without waiting and hands its outcome to a callback,
 * which lets one test check which answer arrives first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/system_restore/sim_system_restore.h"
#include "support/sim_command_app.h"

namespace qb {
namespace {

// The unknown id "nope" is kept in the profile and counted as unknown when it is applied. The
// three built-in profiles come first, so the new profile sits at index 3.
TEST(TweakSetCommands, CreatedProfileAppliesItsTweaks) {
  test::SimCommandApp h;
  EXPECT_EQ(h.ok("create_optimisation_profile",
                 {{"name", "Mine"}, {"description", "d"}, {"tweakIds", {"game-dvr", "advertising-id", "nope"}}}),
            nullptr);
  const json profiles = h.ok("get_optimisation_profiles");
  ASSERT_EQ(profiles.size(), 4u);
  EXPECT_EQ(profiles[0]["is_default"], 1);
  EXPECT_EQ(profiles[3]["name"], "Mine");
  EXPECT_EQ(h.ok("apply_optimisation_profile", {{"profileId", profiles[3]["id"]}}),
            (json{{"applied", 2},
                  {"failed", 0},
                  {"inPlace", 0},
                  {"leftOut", 0},
                  {"message", "2 tweaks applied, 0 failed; 1 not available in this version"},
                  {"needsAdmin", 0},
                  {"notTried", 0},
                  {"success", true},
                  {"unknown", 1}}));
  // Each tweak applied is a row of the history, as a single apply is.
  EXPECT_EQ(h.ok("get_optimisation_history").size(), 2u);

  // A duplicate name, a tweak id that is not a string, and a built-in profile's name are each
  // refused.
  EXPECT_EQ(h.error("create_optimisation_profile", {{"name", "Mine"}, {"description", ""}, {"tweakIds", json::array()}}),
            "A profile named \"Mine\" already exists");
  EXPECT_FALSE(h.succeeds("create_optimisation_profile", {{"name", "N"}, {"description", ""}, {"tweakIds", {1}}}));

  EXPECT_EQ(h.error("create_optimisation_profile", {{"name", "Balanced"}, {"description", ""}, {"tweakIds", json::array()}}),
            "\"Balanced\" is reserved by Quillbright; choose another name");

  // Once deleted, the profile cannot be applied or deleted again, and a built-in id can never be
  // deleted.
  EXPECT_EQ(h.ok("delete_optimisation_profile", {{"profileId", profiles[3]["id"]}}), nullptr);
  EXPECT_EQ(h.error("apply_optimisation_profile", {{"profileId", profiles[3]["id"]}}), "Profile not found");
  EXPECT_EQ(h.error("delete_optimisation_profile", {{"profileId", profiles[3]["id"]}}), "Profile not found");
  EXPECT_EQ(h.error("delete_optimisation_profile", {{"profileId", "balanced"}}), "Built-in profiles cannot be deleted");
  EXPECT_EQ(h.ok("get_optimisation_profiles").size(), 3u);
}

// The simulated System Restore is installed from an empty seed, so the snapshot is saved while no
// Windows point is reported.
TEST(TweakSetCommands, RestorePointRoundTrip) {
  test::SimCommandApp h;
  SimSetup setup{h.sim().machine().state, h.sim().machine().tools, SimSeed::Empty, h.sim().machine().context(), false};
  ASSERT_TRUE(install_sim_system_restore(setup).ok());

  const json created = h.ok("create_restore_point", {{"name", "Before"}});
  EXPECT_EQ(created["message"], "Snapshot saved (Windows System Restore unavailable or disabled)");
  ASSERT_TRUE(h.ok("apply_tweak", {{"tweakId", "menu-show-delay"}})["success"]);
  // The point recorded every value absent: each tweak goes back to its
  // Windows default, which is written where Windows keeps a value, and the
  // five that Windows keeps none of are in place already.
  const json restored = h.ok("restore_from_point", {{"pointId", created["id"]}});
  EXPECT_EQ(restored["restored"], 30);
  EXPECT_EQ(restored["inPlace"], 5);
  // menu-show-delay had been changed by the apply and is back at its default of 400 after the
  // restore.
  EXPECT_EQ(h.ok("get_tweak_status", {{"tweakId", "menu-show-delay"}})["current"], "400");
  EXPECT_EQ(h.error("restore_from_point", {{"pointId", "nope"}}), "Restore point not found");
}

// On the seeded machine, the second point made the same day gets no Windows restore point, but
// both snapshot rows are still stored.
TEST(TweakSetCommands, ASecondRestorePointTheSameDayIsNotClaimed) {
  test::SimCommandApp h(test::seeded_machine());
  EXPECT_EQ(h.ok("create_restore_point", {{"name", "A"}})["message"], "Snapshot saved and Windows restore point created");
  EXPECT_EQ(h.ok("create_restore_point", {{"name", "B"}})["message"],
            "Snapshot saved; Windows made no new restore point because one was made within the last 24 hours");
  EXPECT_EQ(h.rows("SELECT name FROM restore_points ORDER BY name"),
            json::parse(R"([{"name":"A"},{"name":"B"}])"));
}

// More runs waiting for the change lock than the runtime has workers (it
// keeps as many at work as the machine has cores, at least four): a read
// sent after them answers while every one of them still waits.
TEST(TweakSetCommands, RunsWaitingForTheChangeLockLeaveTheWorkersToReads) {
  test::SimCommandApp h;
  h.ok("create_optimisation_profile", {{"name", "Mine"}, {"description", ""}, {"tweakIds", {"game-dvr"}}});
  const json profile = h.ok("get_optimisation_profiles")[3]["id"];
  const json point = h.ok("create_restore_point", {{"name", "Before"}})["id"];

  // Everything below is shared between the worker callbacks and the test thread, and is guarded by
  // this mutex.
  std::mutex mutex;
  std::condition_variable answer;
  std::vector<std::string> answered;  // in the order the answers came
  std::vector<InvokeOutcome> runs_answered;
  auto record = [&](const std::string& what) {
    // The label is copied into each callback because the outer lambda's argument does not outlive
    // the call; each answer is recorded under the mutex and then wakes the waiter.
    return [&, what](const InvokeOutcome& outcome) {
      std::lock_guard lock(mutex);
      answered.push_back(what);
      if (what != "read") runs_answered.push_back(outcome);
      answer.notify_all();
    };
  };

  // The test thread takes the change lock before any dispatch, so every run sent afterwards blocks
  // waiting for it.
  std::optional<ChangeLock::Held> held;
  {
    auto taken = h.changes().take();
    ASSERT_TRUE(taken.ok()) << taken.error_text();
    held.emplace(std::move(*taken));
  }
  // hardware_concurrency may report 0, so the floor of 4 applies; with 8 cores, for example, 10
  // runs are sent, two more than there are workers.
  const size_t runs = std::max(4u, std::thread::hardware_concurrency()) + 2;
  for (size_t i = 0; i < runs; ++i) {
    if (i % 2 == 0) {
      h.dispatch("apply_optimisation_profile", {{"profileId", profile}}, record("run"));
    } else {
      h.dispatch("restore_from_point", {{"pointId", point}}, record("run"));
    }
  }
  InvokeOutcome read;
  h.dispatch("get_tweak_categories", json::object(), [&](const InvokeOutcome& outcome) {
    read = outcome;
    record("read")(outcome);
  });
  {
    std::unique_lock lock(mutex);
    // The first answer to arrive must be the read, sent last; had the runs filled every worker, it
    // would wait behind them.
    answer.wait(lock, [&] { return !answered.empty(); });
    EXPECT_EQ(answered, std::vector<std::string>{"read"}) << "the read waited behind the runs";
  }
  EXPECT_TRUE(read.ok) << read.text;

  // Releasing the lock lets the waiting runs proceed; the test then waits for all runs plus the
  // read to answer, and expects each run to succeed.
  held.reset();
  std::unique_lock lock(mutex);
  answer.wait(lock, [&] { return answered.size() == runs + 1; });
  for (const InvokeOutcome& outcome : runs_answered) EXPECT_TRUE(outcome.ok) << outcome.text;
}

}  // namespace
}  // namespace qb
