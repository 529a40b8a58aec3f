// One rule for every road that ends the program: once the end was asked no
// new change starts, the change under way runs to its end and is named to
// the system, and the closing road's waits end by the system's deadline.
// The process's own state is touched only through the session's end, the
// one request that is withdrawn; the rest runs on states of the tests' own.
#include "platform/end_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST(UncutWork, NoneStartsOnceTheEndIsAskedAndWorkUnderWayIsNamedUntilItEnds) {
  EndRequests end;
  {
    auto startup = end.begin_work("Remove Startup Delay");
    auto dvr = end.begin_work("Disable Game DVR Recording");
    ASSERT_TRUE(startup && dvr);
    EXPECT_EQ(end.work_under_way(), "Remove Startup Delay, Disable Game DVR Recording");
    end.set_session_end_asked(true);
    EXPECT_TRUE(end.requested());
    EXPECT_FALSE(end.begin_work("Reduce Menu Show Delay"));
    // What began before the request runs on, and is still named.
    EXPECT_EQ(end.work_under_way(), "Remove Startup Delay, Disable Game DVR Recording");
    // Moved work is named once and ends once.
    auto moved = std::move(startup);
    startup.reset();
    EXPECT_EQ(end.work_under_way(), "Remove Startup Delay, Disable Game DVR Recording");
  }
  EXPECT_EQ(end.work_under_way(), "");
  // Another program cancelled the session's end: changes start again.
  end.set_session_end_asked(false);
  EXPECT_FALSE(end.requested());
  EXPECT_TRUE(end.begin_work("Reduce Menu Show Delay"));
  // The program's own close is for good, whatever the session does.
  end.request();
  end.set_session_end_asked(false);
  EXPECT_TRUE(end.requested());
  EXPECT_FALSE(end.begin_work("Reduce Menu Show Delay"));
}

// Work is either begun before the request (and so waited for) or never:
// with other threads beginning work all the while, none begins once the
// request has returned.
TEST(UncutWork, NoWorkBeginsAfterTheRequestHasReturnedWhileOtherThreadsStartWork) {
  EndRequests end;
  std::atomic<bool> asked{false};
  std::atomic<bool> stop{false};
  std::atomic<int> begun_after{0};
  std::atomic<int> begun{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      while (!stop) {
        const bool after = asked;
        if (auto work = end.begin_work("a change")) {
          ++begun;
          if (after) ++begun_after;
        }
      }
    });
  }
  while (begun < 100) std::this_thread::yield();
  end.request();
  asked = true;
  std::this_thread::sleep_for(milliseconds(20));
  stop = true;
  for (auto& w : workers) w.join();
  EXPECT_EQ(begun_after.load(), 0);
  EXPECT_EQ(end.work_under_way(), "");
}

// A refused change says which end refused it: a session's end may still be
// cancelled and the program go on, its own close is for good.
TEST(EndRequests, ARefusalSaysWhichEndWasAsked) {
  struct Case {
    const char* name;
    bool closing;
    bool session;
    const char* text;
  };
  const Case cases[] = {
      {"the program closing", true, false, kEndAskedText},
      {"the session ending", false, true, kSessionEndAskedText},
      {"the session ending, then the program told to close", true, true, kSessionEndAskedText},
  };
  for (const Case& c : cases) {
    EndRequests end;
    if (c.closing) end.request();
    end.set_session_end_asked(c.session);
    EXPECT_FALSE(end.begin_work("a change")) << c.name;
    EXPECT_STREQ(end.refusal_text(), c.text) << c.name;
    // Cancelled between the refusal and its text: the session still
    // explains it, unless the program itself is closing.
    end.set_session_end_asked(false);
    EXPECT_STREQ(end.refusal_text(), c.closing ? kEndAskedText : kSessionEndAskedText) << c.name;
  }
}

// A console's close and a session's end each set a deadline; the earlier
// holds, and every wait of the closing road ends by it.
TEST(EndRequests, TheSystemsDeadlineEndsEveryWait) {
  EndRequests end;
  const auto now = steady_clock::now();
  EXPECT_FALSE(end.deadline());
  EXPECT_GE(end.wait_until(seconds(10)), now + seconds(10));
  end.set_deadline(now + seconds(2));
  end.set_deadline(now + seconds(3));
  EXPECT_EQ(end.deadline(), now + seconds(2));
  EXPECT_EQ(end.wait_until(seconds(10)), now + seconds(2));
  EXPECT_LT(end.wait_until(milliseconds(1)), now + seconds(2));
  // Setting a deadline asks for nothing by itself.
  EXPECT_FALSE(end.requested());
}

// The closing road waits for the work under way: the wait ends when the
// last of it ends, or by its limit while work still runs.
TEST(EndRequests, TheWaitForWorkEndsWithTheLastWorkOrItsLimit) {
  EndRequests end;
  EXPECT_TRUE(end.wait_for_work(steady_clock::now()));
  auto first = end.begin_work("Remove Startup Delay");
  auto second = end.begin_work("Disable Game DVR Recording");
  end.request();
  std::thread finishing([&] {
    first.reset();
    std::this_thread::sleep_for(milliseconds(50));
    second.reset();
  });
  EXPECT_TRUE(end.wait_for_work(steady_clock::now() + seconds(30)));
  EXPECT_EQ(end.work_under_way(), "");
  finishing.join();

  EndRequests other;
  auto stuck = other.begin_work("Reduce Menu Show Delay");
  EXPECT_FALSE(other.wait_for_work(steady_clock::now() + milliseconds(20)));
  EXPECT_EQ(other.work_under_way(), "Reduce Menu Show Delay");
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
  const auto profiles = get_optimisation_profiles(*db);
  ASSERT_TRUE(profiles.ok());
  for (const ProfileRecord& p : *profiles) {
    if (p.name == "Ends") id = p.id;
  }
  ChangeLock changes;
  auto applied = apply_optimisation_profile(TweakWorkplace{machine, *db, console, changes}, id);
  // Another program cancels it.
  set_session_end_asked(false);
  ASSERT_TRUE(applied.ok()) << applied.error_text();
  EXPECT_EQ(under_way, "Disable Game Bar Tips");
  EXPECT_EQ(to_json_text(json(record_json(*applied))),
            R"x({"applied":1,"failed":0,"inPlace":0,"leftOut":0,"message":"1 tweaks applied, 0 failed; not tried: )x"
            R"x(Disable Game DVR Recording, Remove Startup Delay (Windows is ending the session: no new change is started)",)x"
            R"x("needsAdmin":0,"notTried":2,"success":false,"unknown":0})x");
  auto guard = db->lock();
  ASSERT_TRUE(guard.ok());
  const auto rows = test::history_rows_json(**guard).value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["tweak_id"], "gamebar-tips");
  EXPECT_EQ(count_pending_changes(**guard).value(), 0);
  EXPECT_FALSE(is_tweak_applied(*registry, *find_tweak("game-dvr")));
  EXPECT_FALSE(is_tweak_applied(*registry, *find_tweak("startup-delay")));
}

}  // namespace
}  // namespace qb
