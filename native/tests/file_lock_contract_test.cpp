// The file lock's contract (platform/file_lock.h), held against the lock of
// the system the tests run on: flock on Linux, LockFileEx under Windows.
// The other process is qb-test-child (tests/support/programs), which takes
// the system's own lock on the same file.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/native_platform.h"
#include "support/scratch_dir.h"

namespace qb {
namespace {

std::unique_ptr<FileLock> opened(const std::filesystem::path& path) {
  auto lock = open_file_lock(path);
  EXPECT_TRUE(lock.ok()) << lock.error_text();
  return lock ? std::move(*lock) : nullptr;
}

// Whether `lock` could be had right now.
bool free_now(FileLock& lock) {
  auto taken = lock.try_lock();
  EXPECT_TRUE(taken.ok()) << taken.error_text();
  return taken.ok() && *taken;
}

bool appears_within(const std::filesystem::path& path, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(FileLockContract, TwoLocksOnOneFileExcludeEachOtherInOneProcess) {
  test::ScratchDir dir;
  const auto path = dir / "changes.lock";
  auto first = opened(path);
  auto second = opened(path);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_TRUE(free_now(*first));
  EXPECT_TRUE(free_now(*first)) << "asking again while holding it";
  EXPECT_FALSE(free_now(*second));
  first->unlock();
  first->unlock();  // a second unlock does nothing
  EXPECT_TRUE(free_now(*second));
  EXPECT_FALSE(free_now(*first));
  second.reset();  // closing gives it up
  EXPECT_TRUE(free_now(*first));
  first.reset();
  EXPECT_TRUE(std::filesystem::exists(path)) << "the file stays when the lock goes";
}

TEST(FileLockContract, AFileThatCannotBeOpenedIsNamed) {
  test::ScratchDir dir;
  const auto path = dir / "no such folder" / "changes.lock";
  auto lock = open_file_lock(path);
  ASSERT_FALSE(lock.ok());
  EXPECT_NE(lock.error_text().find(test::native_path(path)), std::string::npos) << lock.error_text();
}

// Another process waits while the lock is held here, holds it once it is
// given up, and when that process is killed holding it, the system lets it
// go: a crash leaves no lock behind.
TEST(FileLockContract, AnotherProcessWaitsAndAKilledHolderLeavesNoLock) {
  test::ScratchDir dir;
  const auto path = dir / "changes.lock";
  const auto ready = dir / "ready";
  auto here = opened(path);
  ASSERT_TRUE(here);
  ASSERT_TRUE(free_now(*here));
  // The child holds on until the runner's limit ends it.
  auto child = std::async(std::launch::async, [&] {
    return test::runner_for_test_programs()->run(
        {"qb-test-child", {"lock", test::native_path(path), test::native_path(ready)}, std::chrono::seconds(8)});
  });
  EXPECT_FALSE(appears_within(ready, std::chrono::milliseconds(1500))) << "the child had the lock while it was held";
  here->unlock();
  ASSERT_TRUE(appears_within(ready, std::chrono::seconds(6))) << "the child never had the lock";
  EXPECT_FALSE(free_now(*here)) << "the lock was free while another process held it";
  const auto ended = child.get();
  ASSERT_FALSE(ended.ok());  // ended by the limit, not by itself
  EXPECT_TRUE(free_now(*here)) << "the killed process's lock stayed";
}

}  // namespace
}  // namespace qb
