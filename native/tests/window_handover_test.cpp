#include "shell/window_handover.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/fake_window_host.h"

namespace qb {
namespace {

using test::FakeWindowHost;
using Log = std::vector<std::string>;

TEST(FinishSplash, ShowsFocusesMainThenClosesSplash) {
  FakeWindowHost host;
  host.add("main", false);
  host.add("splash", true);
  ASSERT_TRUE(finish_splash(host).ok());
  EXPECT_EQ(host.log(), (Log{"show main", "focus main", "close splash"}));
  EXPECT_TRUE(host.window("main").visible);
  EXPECT_FALSE(host.has("splash"));

  // A second call shows main again and finds no splash.
  ASSERT_TRUE(finish_splash(host).ok());
  EXPECT_EQ(host.log().size(), 5u);
}

TEST(FinishSplash, ShowOrFocusFailureIsTheAnswerAndKeepsSplash) {
  for (bool fail_show : {true, false}) {
    FakeWindowHost host;
    host.add("main", false);
    host.add("splash", true);
    host.window("main").fail_show = fail_show;
    host.window("main").fail_focus = !fail_show;
    auto done = finish_splash(host);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error_text(), fail_show ? "show failed" : "focus failed");
    EXPECT_TRUE(host.has("splash"));
  }
}

TEST(FinishSplash, MissingMainStillClosesSplashAndCloseFailureIsIgnored) {
  FakeWindowHost host;
  host.add("splash", true);
  host.window("splash").fail_close = true;
  EXPECT_TRUE(finish_splash(host).ok());
  EXPECT_EQ(host.log(), (Log{"close splash"}));
}

// The watch runs on a thread of its own; the program ends it on its way
// out, and it must then never touch the host again.
TEST(MainWindowWatch, ChecksOnceAfterItsDelayAndEndedBeforeItNeverTouchesTheHost) {
  auto checked = std::make_shared<FakeWindowHost>();
  checked->add("main", false);
  checked->add("splash", true);
  {
    MainWindowWatch watch(checked, std::chrono::nanoseconds::zero());
    for (int i = 0; i < 5000 && checked->log().size() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(checked->log(), (Log{"is_visible main", "show main", "focus main", "close splash"}));

  auto ended = std::make_shared<FakeWindowHost>();
  ended->add("main", false);
  ended->add("splash", true);
  {
    MainWindowWatch watch(ended, std::chrono::hours(1));
    watch.end();  // returns at once, not after the hour
    watch.end();
  }
  EXPECT_EQ(ended->log(), Log{});
  EXPECT_FALSE(ended->window("main").visible);
}

TEST(Watchdog, ShowsHiddenMainAfterTheDelayAndClosesSplash) {
  FakeWindowHost host;
  host.add("main", false);
  host.add("splash", true);
  std::chrono::nanoseconds slept{0};
  main_window_watchdog(host, kWatchdogDelay, [&](std::chrono::nanoseconds d) { slept = d; });
  EXPECT_EQ(slept, std::chrono::seconds(10));
  EXPECT_EQ(host.log(), (Log{"is_visible main", "show main", "focus main", "close splash"}));
  EXPECT_TRUE(host.window("main").visible);
  EXPECT_FALSE(host.has("splash"));
}

TEST(Watchdog, ClosesSplashLeftOverAVisibleMain) {
  // finish_splash showed "main" but the splash page never got as far as
  // closing its own window: the always-on-top splash must not stay.
  FakeWindowHost host;
  host.add("main", true);
  host.add("splash", true);
  main_window_watchdog(host, kWatchdogDelay, [](std::chrono::nanoseconds) {});
  EXPECT_EQ(host.log(), (Log{"is_visible main", "close splash"}));
  EXPECT_FALSE(host.has("splash"));
}

TEST(Watchdog, KeepsSplashWhenMainCannotBeShown) {
  FakeWindowHost host;
  host.add("main", false);
  host.add("splash", true);
  host.window("main").fail_show = true;  // focus is still attempted
  main_window_watchdog(host, kWatchdogDelay, [](std::chrono::nanoseconds) {});
  EXPECT_EQ(host.log(), (Log{"is_visible main", "show main", "focus main"}));
  EXPECT_TRUE(host.has("splash"));
}

TEST(Watchdog, LeavesUnknownOrMissingMainAlone) {
  auto no_sleep = [](std::chrono::nanoseconds) {};
  FakeWindowHost visible;
  visible.add("main", true);
  main_window_watchdog(visible, kWatchdogDelay, no_sleep);
  EXPECT_EQ(visible.log(), (Log{"is_visible main"}));

  FakeWindowHost unknown;
  unknown.add("main", false);
  unknown.add("splash", true);
  unknown.window("main").fail_visible = true;
  main_window_watchdog(unknown, kWatchdogDelay, no_sleep);
  EXPECT_EQ(unknown.log(), (Log{"is_visible main"}));

  FakeWindowHost none;
  main_window_watchdog(none, kWatchdogDelay, no_sleep);
  EXPECT_TRUE(none.log().empty());
}

}  // namespace
}  // namespace qb
