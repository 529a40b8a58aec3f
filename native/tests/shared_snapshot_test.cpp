#include "hardware/shared_snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace qb {
namespace {

using namespace std::chrono_literals;

// Calls that arrive while a collection is under way get its result, and
// queue for no collection of their own.
TEST(SnapshotSharing, CallsDuringACollectionShareItsResult) {
  SnapshotSharing sharing;
  std::atomic<int> collections{0};
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  auto collect = [&]() -> Result<SystemInfo> {
    const int n = ++collections;
    opened.wait();
    SystemInfo info;
    info.cpu.name = "collection " + std::to_string(n);
    return info;
  };

  std::vector<std::future<Result<SystemInfo>>> calls;
  calls.push_back(std::async(std::launch::async, [&] { return sharing.take(collect); }));
  while (collections.load() == 0) std::this_thread::sleep_for(1ms);
  for (int i = 0; i < 20; ++i) calls.push_back(std::async(std::launch::async, [&] { return sharing.take(collect); }));
  while (sharing.waiting() < 20) std::this_thread::sleep_for(1ms);
  gate.set_value();
  for (auto& call : calls) {
    Result<SystemInfo> info = call.get();
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->cpu.name, "collection 1");
  }
  EXPECT_EQ(collections.load(), 1);

  // Once it is over, the next call collects afresh.
  EXPECT_EQ(sharing.take(collect)->cpu.name, "collection 2");
}

TEST(SnapshotSharing, AFailedCollectionFailsEveryoneWhoWaitedForIt) {
  SnapshotSharing sharing;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<bool> started{false};
  auto failing = [&]() -> Result<SystemInfo> {
    started = true;
    opened.wait();
    throw std::runtime_error("sensor gone");
  };
  auto first = std::async(std::launch::async, [&] { return sharing.take(failing); });
  while (!started.load()) std::this_thread::sleep_for(1ms);
  auto joined = std::async(std::launch::async, [&] { return sharing.take(failing); });
  while (sharing.waiting() < 1) std::this_thread::sleep_for(1ms);
  gate.set_value();
  EXPECT_THROW((void)first.get(), std::runtime_error);
  Result<SystemInfo> shared = joined.get();
  ASSERT_FALSE(shared.ok());
  EXPECT_EQ(shared.error_text(), "the system snapshot failed");
}

}  // namespace
}  // namespace qb
