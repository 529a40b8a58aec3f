// One rule for every road that ends the program: once the end was asked no
// new change starts, the change under way runs to its end and is named to
// the system, and the closing road's waits end by the system's deadline.
#include "platform/end_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/history_rows.h"
#include "support/migrated_database.h"
#include "support/resetting_registry.h"
#include "support/sim_test_machine.h"
#include "tweaks/history_journal.h"
#include "tweaks/optimisation_profiles.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"

namespace qb {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// The session's end is the one request that is withdrawn (another program
// cancels it), so the tests of this process ask through it and withdraw
// it again; the requests for good run in a child process.
struct SessionEndAsked {
  SessionEndAsked() { set_session_end_asked(true); }
  ~SessionEndAsked() { set_session_end_asked(false); }
};

TEST(UncutWork, NoneStartsWhileTheEndIsAskedAndWorkUnderWayIsNamedUntilItEnds) {
  {
    auto startup = begin_uncut_work("Remove Startup Delay");
    auto dvr = begin_uncut_work("Disable Game DVR Recording");
    ASSERT_TRUE(startup && dvr);
    EXPECT_EQ(uncut_work_under_way(), "Remove Startup Delay, Disable Game DVR Recording");
    {
      SessionEndAsked asked;
      EXPECT_TRUE(end_requested());
      EXPECT_FALSE(begin_uncut_work("Reduce Menu Show Delay"));
      // What began before the request runs on, and is still named.
      EXPECT_EQ(uncut_work_under_way(), "Remove Startup Delay, Disable Game DVR Recording");
    }
    // Moved work is named once and ends once.
    auto moved = std::move(startup);
    startup.reset();
    EXPECT_EQ(uncut_work_under_way(), "Remove Startup Delay, Disable Game DVR Recording");
  }
  EXPECT_EQ(uncut_work_under_way(), "");
  // The session's end was cancelled: changes start again.
  EXPECT_FALSE(end_requested());
  EXPECT_TRUE(begin_uncut_work("Reduce Menu Show Delay"));
}

// Work is either begun before the request (and so waited for) or never:
// with other threads beginning work all the while, none begins once the
// request has returned.
TEST(UncutWork, NoWorkBeginsAfterTheRequestHasReturnedWhileOtherThreadsStartWork) {
  std::atomic<bool> asked{false};
  std::atomic<bool> stop{false};
  std::atomic<int> begun_after{0};
  std::atomic<int> begun{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      while (!stop) {
        const bool after = asked;
        if (auto work = begin_uncut_work("a change")) {
          ++begun;
          if (after) ++begun_after;
        }
      }
    });
  }
  while (begun < 100) std::this_thread::yield();
  set_session_end_asked(true);
  asked = true;
  std::this_thread::sleep_for(milliseconds(20));
  stop = true;
  for (auto& w : workers) w.join();
  set_session_end_asked(false);
  EXPECT_EQ(begun_after.load(), 0);
  EXPECT_EQ(uncut_work_under_way(), "");
}

// A profile asked to end while its first change is under way: that change
// is made and recorded, no other starts, and the answer names them.
TEST(UncutWork, AProfileAskedToEndMidwayFinishesItsChangeAndStartsNoOther) {
  test::SimTestMachine sim;
  auto db = test::migrated_database();
  Console console(/*quiet_stdout=*/true);
  auto registry = std::make_shared<test::ResettingRegistry>(sim.machine().registry);
  std::string under_way;
  registry->after_writes_of("ShowStartupPanel", [&under_way] {
    set_session_end_asked(true);
    under_way = uncut_work_under_way();
  });
  Machine machine = sim.machine();
  machine.registry = registry;
  ASSERT_TRUE(create_optimisation_profile(*db, machine, "Ends", "", {"gamebar-tips", "game-dvr", "startup-delay"}).ok());
  std::string id;
  for (const ProfileRecord& p : *get_optimisation_profiles(*db)) {
    if (p.name == "Ends") id = p.id;
  }
  auto applied = apply_optimisation_profile(*db, machine, console, id);
  set_session_end_asked(false);
  ASSERT_TRUE(applied.ok()) << applied.error_text();
  EXPECT_EQ(under_way, "Disable Game Bar Tips");
  EXPECT_EQ(to_json_text(json(record_json(*applied))),
            R"x({"applied":1,"failed":0,"message":"1 tweaks applied, 0 failed; not tried: Disable Game DVR )x"
            R"x(Recording, Remove Startup Delay (Quillbright is closing: no new change is started)",)x"
            R"x("success":false})x");
  auto guard = db->lock();
  ASSERT_TRUE(guard.ok());
  const auto rows = test::history_rows_json(**guard).value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["tweak_id"], "gamebar-tips");
  EXPECT_EQ(count_pending_changes(**guard).value(), 0);
  EXPECT_FALSE(is_tweak_applied(*registry, *find_tweak("game-dvr")));
  EXPECT_FALSE(is_tweak_applied(*registry, *find_tweak("startup-delay")));
}

// The requests for good: in a child process, which they would otherwise
// outlive.
TEST(EndRequestDeathTest, TheProgramsOwnCloseIsForGoodAndTheSystemsDeadlineEndsEveryWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool ok = !end_deadline().has_value();
        const auto now = steady_clock::now();
        // Without a deadline a wait runs its own length.
        ok = ok && end_wait_until(seconds(10)) >= now + seconds(10);
        request_end();
        set_session_end_asked(false);
        ok = ok && end_requested() && !begin_uncut_work("a change");
        // The console's close and the session's end each set one; the
        // earlier holds.
        set_end_deadline(now + seconds(2));
        set_end_deadline(now + seconds(3));
        ok = ok && end_deadline() == now + seconds(2);
        ok = ok && end_wait_until(seconds(10)) == now + seconds(2);
        ok = ok && end_wait_until(milliseconds(1)) < now + seconds(2);
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qb
