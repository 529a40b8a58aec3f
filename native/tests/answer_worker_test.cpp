#include "shell/http/answer_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace qb {
namespace {

using namespace std::chrono_literals;

TEST(AnswerWorker, RunsJobsInOrderOffTheCallersThread) {
  AnswerWorker worker;
  std::vector<int> order;
  std::promise<std::thread::id> ran_on;
  for (int i = 0; i < 5; ++i) worker.post([&order, i] { order.push_back(i); });
  worker.post([&ran_on] { ran_on.set_value(std::this_thread::get_id()); });
  auto id = ran_on.get_future();
  ASSERT_EQ(id.wait_for(20s), std::future_status::ready);
  EXPECT_NE(id.get(), std::this_thread::get_id());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Stopping waits for the job under way only: the page's host stops at
// once, however many fetches were queued.
TEST(AnswerWorker, StopDropsJobsNotBegun) {
  AnswerWorker worker;
  std::promise<void> started;
  std::atomic<bool> release{false};
  std::atomic<int> ran{0};
  worker.post([&] {
    started.set_value();
    while (!release.load()) std::this_thread::sleep_for(1ms);
    ++ran;
  });
  for (int i = 0; i < 100; ++i) worker.post([&ran] { ++ran; });
  started.get_future().wait();
  std::thread stopper([&worker] { worker.stop(); });
  // Refused once the stop has begun, and so has the queue been dropped.
  while (worker.post([&ran] { ++ran; })) std::this_thread::sleep_for(1ms);
  release.store(true);
  stopper.join();
  EXPECT_EQ(ran.load(), 1);
  worker.stop();
}

}  // namespace
}  // namespace qb
