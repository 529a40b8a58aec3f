// The start every window engine shares: the splash first, the setup on a
// worker once the splash has drawn, "main" made meanwhile, and the pages'
// calls held at the one gate until the setup has run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/app_context.h"
#include "shell/page_message_road.h"
#include "shell/start_sequence.h"
#include "support/fake_window_host.h"

namespace qb {
namespace {

// The test's own thread is the UI thread: posted jobs wait until the test
// runs them, as a window loop's would until it gets to them.
class TestLoop : public UiThread {
 public:
  bool is_current() const override { return std::this_thread::get_id() == owner_; }
  bool post(std::function<void()> job) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    wake_.notify_all();
    return true;
  }
  // Runs jobs as they come until `done` holds; false if it still does not
  // after a bound meant for a stuck test, not for timing.
  bool run_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!wake_.wait_until(lock, give_up, [this] { return !jobs_.empty(); })) return false;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
    }
    return true;
  }
  // Jobs left when a test ends hold what they were posted with (the
  // sequence, the loop itself); dropping them lets those go.
  void drop_queued() {
    std::deque<std::function<void()>> left;
    {
      std::lock_guard lock(mutex_);
      left.swap(jobs_);
    }
  }
  void run_queued() {
    (void)run_until([this] {
      std::lock_guard lock(mutex_);
      return jobs_.empty();
    });
  }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
};

class RecordingEngine : public StartEngine {
 public:
  bool has_splash = true;
  std::vector<std::string> events;
  std::function<void()> first_frame;

  bool open_shown_windows(std::function<void()> drawn) override {
    events.push_back("splash shown");
    first_frame = std::move(drawn);
    return has_splash;
  }
  void open_hidden_windows() override { events.push_back("main created"); }
  void end_with_setup_failure(const std::string& report) override { events.push_back("failed: " + report); }
  // The user's answers to "keep waiting?", in order; an answer past the
  // list is "wait".
  std::vector<bool> answers;
  bool setup_still_running(const std::string& running) override {
    events.push_back("still running: " + running);
    const size_t asked = static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const std::string& e) {
      return e.rfind("still running: ", 0) == 0;
    }));
    return asked > answers.size() || answers[asked - 1];
  }
};

// A setup that waits for the test's word, and says on which thread it ran.
struct HeldSetup {
  std::promise<Result<void>> outcome;
  std::shared_future<Result<void>> word = outcome.get_future().share();
  std::promise<std::thread::id> ran_on;
  std::future<std::thread::id> thread = ran_on.get_future();

  SetupStep step() {
    return [this](const std::shared_ptr<WindowHost>&) -> Result<void> {
      ran_on.set_value(std::this_thread::get_id());
      // Bounded, so that a setup run on the test's own (UI) thread fails the
      // test instead of hanging it.
      if (word.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        return make_error("the test never let the setup go");
      }
      return word.get();
    };
  }
};

struct Start {
  std::shared_ptr<TestLoop> loop = std::make_shared<TestLoop>();
  std::shared_ptr<test::FakeWindowHost> windows = std::make_shared<test::FakeWindowHost>();
  HeldSetup setup;
  RecordingEngine engine;
  std::vector<std::string> trace;
  std::unique_ptr<StartSequence> sequence;
  AppContext context = generated_context(AssetTable{});
  // What reached the command road, in order, and the answers the pages got.
  std::vector<std::string> ran;
  std::vector<std::string> answered;

  explicit Start(std::chrono::milliseconds first_frame_limit = std::chrono::hours(1),
                 std::chrono::milliseconds setup_limit = std::chrono::hours(1),
                 std::chrono::milliseconds setup_close_limit = std::chrono::seconds(5)) {
    StartOptions options;
    options.first_frame_limit = first_frame_limit;
    options.setup_limit = setup_limit;
    options.setup_close_limit = setup_close_limit;
    options.setup_running = [] { return std::string("opening the database"); };
    options.trace = [this](const std::string& line) { trace.push_back(line); };
    sequence = std::make_unique<StartSequence>(loop, windows, setup.step(), options);
  }
  ~Start() {
    // A test that failed half way must not leave the worker waiting.
    try {
      setup.outcome.set_value(Result<void>());
    } catch (const std::future_error&) {
    }
    sequence->finish();
    loop->drop_queued();
  }

  // A page's invoke as the engines hand it on: through the shared road.
  void page_calls(const std::string& command, uint64_t id) {
    const std::string text = R"({"id":)" + std::to_string(id) + R"(,"cmd":")" + command + R"(","args":{},"doc":"d1"})";
    CommandRoad road = [this](Invocation inv) {
      ran.push_back(inv.command);
      inv.respond(InvokeOutcome{true, "null"});
    };
    receive_page_message_after_start(
        sequence->gate(), context, road, kWebView2AppOrigin,
        PageMessageSender{"splash", "http://quillbright.localhost/splash", 1}, text,
        [this](PageAnswer done) { answered.push_back(done.command + " " + done.outcome.text); }, nullptr);
  }
};

TEST(StartSequence, EarlyPageCallsWaitAtTheGateUntilTheSetupHasRun) {
  Start s;
  s.sequence->begin(s.engine);
  s.page_calls("check_admin", 1);
  EXPECT_EQ(s.engine.events, (std::vector<std::string>{"splash shown"})) << "nothing else before the first frame";

  s.engine.first_frame();
  s.page_calls("get_system_info", 2);
  s.loop->run_queued();
  EXPECT_TRUE(s.ran.empty()) << "a call ran while the setup was still running";
  EXPECT_TRUE(s.answered.empty());
  EXPECT_EQ(s.sequence->gate().waiting(), 2u);

  s.setup.outcome.set_value(Result<void>());
  ASSERT_TRUE(s.loop->run_until([&s] { return s.ran.size() == 2; }));
  EXPECT_EQ(s.ran, (std::vector<std::string>{"check_admin", "get_system_info"}));
  EXPECT_EQ(s.answered, (std::vector<std::string>{"check_admin null", "get_system_info null"}));
  EXPECT_EQ(s.trace, (std::vector<std::string>{"setup starting: first frame", "setup finished"}));

  // Once open, a call goes straight through.
  s.page_calls("finish_splash", 3);
  EXPECT_EQ(s.ran.back(), "finish_splash");
}

TEST(StartSequence, TheSetupRunsOnAWorkerWhileTheUiThreadMakesMain) {
  Start s;
  s.sequence->begin(s.engine);
  s.engine.first_frame();
  // The setup has not been let go, yet "main" exists: the UI thread did not
  // wait for it.
  EXPECT_EQ(s.engine.events, (std::vector<std::string>{"splash shown", "main created"}));
  ASSERT_EQ(s.setup.thread.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_NE(s.setup.thread.get(), std::this_thread::get_id()) << "the UI thread ran the setup";

  // A second first frame (or the time limit after it) starts nothing again.
  s.engine.first_frame();
  EXPECT_EQ(s.engine.events.size(), 2u);
}

TEST(StartSequence, ASplashThatNeverDrawsHoldsTheStartOnlyUntilTheTimeLimit) {
  Start s(std::chrono::milliseconds(20));
  s.sequence->begin(s.engine);
  ASSERT_TRUE(s.loop->run_until([&s] { return s.engine.events.size() == 2; }));
  EXPECT_EQ(s.trace, (std::vector<std::string>{"setup starting: time limit"}));
}

TEST(StartSequence, WithoutASplashTheSetupStartsAtOnce) {
  Start s;
  s.engine.has_splash = false;
  s.sequence->begin(s.engine);
  EXPECT_EQ(s.engine.events, (std::vector<std::string>{"splash shown", "main created"}));
  EXPECT_EQ(s.trace, (std::vector<std::string>{"setup starting: no splash"}));
}

TEST(StartSequence, AFailedSetupIsToldToTheEngineAndNoCallEverRuns) {
  Start s;
  s.sequence->begin(s.engine);
  s.page_calls("check_admin", 1);
  s.engine.first_frame();
  s.setup.outcome.set_value(make_error("Failed to setup app: error encountered during setup hook: disk full"));
  ASSERT_TRUE(s.loop->run_until([&s] { return s.engine.events.size() == 3; }));
  EXPECT_EQ(s.engine.events.back(), "failed: Failed to setup app: error encountered during setup hook: disk full");
  s.loop->run_queued();
  EXPECT_TRUE(s.ran.empty());
  EXPECT_FALSE(s.sequence->gate().is_open());
}

TEST(StartSequence, ASetupPastItsTimeLimitAsksWhetherToWaitAgainAfterEachAnswerUntilItEnds) {
  Start s(std::chrono::hours(1), std::chrono::milliseconds(20));
  s.sequence->begin(s.engine);
  s.engine.first_frame();
  auto asked = [&s] { return std::count(s.engine.events.begin(), s.engine.events.end(), "still running: opening the database"); };
  ASSERT_TRUE(s.loop->run_until([&] { return asked() == 2; })) << "the user was not asked again after waiting";
  EXPECT_FALSE(s.sequence->setup_abandoned());

  s.setup.outcome.set_value(Result<void>());
  ASSERT_TRUE(s.loop->run_until([&s] { return s.sequence->gate().is_open(); }));
  // No question once the setup has ended, however long the program runs.
  const auto after = asked();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  s.loop->run_queued();
  EXPECT_EQ(asked(), after) << "a question came after the setup had ended";
  EXPECT_EQ(s.trace.front(), "setup starting: first frame");
  EXPECT_EQ(s.trace[1], "setup still running: opening the database");
  EXPECT_EQ(s.trace.back(), "setup finished");
}

TEST(StartSequence, QuittingWhileTheSetupHangsLeavesItBehind) {
  Start s(std::chrono::hours(1), std::chrono::milliseconds(20));
  s.engine.answers = {false};
  s.sequence->begin(s.engine);
  s.engine.first_frame();
  ASSERT_TRUE(s.loop->run_until([&s] { return s.sequence->setup_abandoned(); }));
  // The setup is still held: finishing must not wait for it.
  const auto started = std::chrono::steady_clock::now();
  s.sequence->finish();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "the end waited for a hung setup";
  EXPECT_EQ(std::count(s.engine.events.begin(), s.engine.events.end(), "still running: opening the database"), 1);
  EXPECT_FALSE(s.sequence->gate().is_open());
  // The setup ends after all; it must not find the test gone.
  s.setup.outcome.set_value(Result<void>());
  ASSERT_TRUE(s.loop->run_until([&s] { return s.trace.back() == "setup finished"; }));
}

// The windows closed during the setup (the installer's close, the
// console's): a setup that ends within the close limit is waited for, one
// that does not is left to the end of the process, which nothing else
// keeps alive then.
TEST(StartSequence, AClosedStartWaitsForItsSetupOnlyUntilTheCloseLimit) {
  {
    Start s(std::chrono::hours(1), std::chrono::hours(1), std::chrono::seconds(10));
    s.sequence->begin(s.engine);
    s.engine.first_frame();
    std::thread ends([&s] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      s.setup.outcome.set_value(Result<void>());
    });
    s.sequence->finish();
    ends.join();
    EXPECT_FALSE(s.sequence->setup_abandoned()) << "a setup about to end was left behind";
  }
  Start s(std::chrono::hours(1), std::chrono::hours(1), std::chrono::milliseconds(50));
  s.sequence->begin(s.engine);
  s.engine.first_frame();
  const auto started = std::chrono::steady_clock::now();
  s.sequence->finish();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "the end waited for a hung setup";
  EXPECT_TRUE(s.sequence->setup_abandoned());
  EXPECT_EQ(s.trace.back(), "setup left running: the program is closing");
  // Nobody was asked whether to wait: the user had already closed.
  EXPECT_EQ(std::count(s.engine.events.begin(), s.engine.events.end(), "still running: opening the database"), 0);
  s.setup.outcome.set_value(Result<void>());
  ASSERT_TRUE(s.loop->run_until([&s] { return s.trace.back() == "setup finished"; }));
}

}  // namespace
}  // namespace qb
