#include "util/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <regex>
#include <thread>
#include <vector>

#include "util/poison_mutex.h"

namespace qb {
namespace {

TEST(Runtime, BlockingWorkAnswersItsValueOrTheFailureText) {
  auto& rt = Runtime::instance();
  auto value = rt.run_blocking([] { return 41 + 1; });
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 42);

  auto failed = rt.run_blocking([]() -> int { throw std::runtime_error("bad \"value\""); });
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(std::regex_match(failed.error_text(), std::regex(R"(task \d+ panicked with message "bad \\"value\\"")")))
      << failed.error_text();

  auto silent = rt.run_blocking([]() -> int { throw 7; });
  EXPECT_TRUE(std::regex_match(silent.error_text(), std::regex(R"(task \d+ panicked)"))) << silent.error_text();
}

// What the work owns is gone before its waiter wakes, whether it answered
// or failed: a waiter that then ends the process finds no pool thread still
// letting go of the application's state (which would leave its database
// open). The owned object takes its time to go, so a release that came
// after the answer would be seen.
TEST(Runtime, BlockingWorkLetsGoOfWhatItOwnsBeforeItsWaiterWakes) {
  struct SlowToRelease {
    explicit SlowToRelease(std::atomic<bool>* flag) : released(flag) {}
    SlowToRelease(const SlowToRelease&) = delete;
    std::atomic<bool>* released;
    ~SlowToRelease() {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      released->store(true);
    }
  };
  for (const bool fails : {false, true}) {
    std::atomic<bool> released{false};
    auto owned = std::make_shared<SlowToRelease>(&released);
    auto result = Runtime::instance().run_blocking([owned = std::move(owned), fails]() -> int {
      if (fails) throw std::runtime_error("failed");
      return 1;
    });
    EXPECT_EQ(result.ok(), !fails);
    EXPECT_TRUE(released.load()) << (fails ? "after a failure" : "after an answer");
  }
}

TEST(Runtime, BlockingPoolGrowsSoLongJobsDoNotQueue) {
  // Twelve jobs that each wait for all the others can only finish if the pool
  // runs them at the same time.
  constexpr int kJobs = 12;
  std::atomic<int> arrived{0};
  std::vector<std::future<Result<int>>> futures;
  for (int i = 0; i < kJobs; ++i) {
    futures.push_back(std::async(std::launch::async, [&] {
      return Runtime::instance().run_blocking([&] {
        ++arrived;
        while (arrived.load() < kJobs) std::this_thread::yield();
        return 1;
      });
    }));
  }
  int total = 0;
  for (auto& f : futures) total += *f.get();
  EXPECT_EQ(total, kJobs);
}

// Tasks that await blocking work give their workers up meanwhile: however
// many wait, a task queued behind them still runs.
TEST(Runtime, TasksAwaitingBlockingWorkDoNotHoldUpOthers) {
  auto& rt = Runtime::instance();
  const int waiting_tasks = 4 * static_cast<int>(std::max(4u, std::thread::hardware_concurrency()));
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> done{0};
  for (int i = 0; i < waiting_tasks; ++i) {
    rt.spawn([&rt, opened, &done] {
      (void)rt.run_blocking([opened] { opened.wait(); });
      ++done;
    });
  }
  auto cheap = std::make_shared<std::promise<void>>();
  auto cheap_ran = cheap->get_future();
  rt.spawn([cheap] { cheap->set_value(); });
  // Bounds a hang, not a measure of speed.
  const bool ran = cheap_ran.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  gate.set_value();
  while (done.load() < waiting_tasks) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(ran) << "a task queued behind tasks awaiting blocking work never ran";
}

TEST(Runtime, IdsComeFromOneCounter) {
  auto a = Runtime::instance().next_id();
  auto b = Runtime::instance().next_id();
  EXPECT_LT(a, b);
}

TEST(PoisonMutex, GuardDroppedDuringUnwindingBreaksTheLockForGood) {
  PoisonMutex<int> m(5);
  {
    auto g = m.lock();
    ASSERT_TRUE(g.ok());
    **g = 6;
  }
  EXPECT_FALSE(m.is_poisoned());
  try {
    auto g = m.lock();
    **g = 7;
    throw std::runtime_error("half-changed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(m.is_poisoned());
  for (int i = 0; i < 2; ++i) {
    auto again = m.lock();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error_text(), "poisoned lock: another task failed inside");
  }
}

TEST(PoisonMutex, ACaughtExceptionInsideTheHoldDoesNotPoison) {
  PoisonMutex<int> m(0);
  {
    auto g = m.lock();
    try {
      throw std::runtime_error("handled");
    } catch (...) {
    }
  }
  EXPECT_TRUE(m.lock().ok());
}

}  // namespace
}  // namespace qb
