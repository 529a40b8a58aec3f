#include "tweaks/change_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

namespace qb {
namespace {

using std::chrono::milliseconds;

std::unique_ptr<ChangeLock> lock_on(const std::filesystem::path& file, milliseconds wait) {
  auto opened = open_file_lock(file);
  EXPECT_TRUE(opened.ok()) << opened.error_text();
  return std::make_unique<ChangeLock>(std::move(*opened), wait);
}

// The threads of one process take turns, with or without the file: no two
// are ever inside at once.
TEST(ChangeLock, ThreadsOfOneProcessTakeTurns) {
  test::ScratchDir dir;
  for (const bool with_file : {false, true}) {
    auto lock = with_file ? lock_on(dir / "changes.lock", kChangeLockWait) : std::make_unique<ChangeLock>();
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 50; ++i) {
          auto held = lock->take();
          if (!held) {
            ++refused;
            continue;
          }
          most = std::max(most.load(), ++inside);
          std::this_thread::yield();
          --inside;
        }
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 1) << (with_file ? "with the file" : "in the process alone");
    EXPECT_EQ(refused.load(), 0);
  }
}

// A holder elsewhere (another process opens its own lock on the file): a
// take waits for it and has the lock as soon as it is given up; past the
// wait it is refused with the text every refusal that changed nothing
// starts with; a try never waits.
TEST(ChangeLock, WaitsForAnotherHolderAndIsRefusedPastItsWait) {
  test::ScratchDir dir;
  const auto file = dir / "changes.lock";
  auto elsewhere = lock_on(file, kChangeLockWait);
  auto here = lock_on(file, milliseconds(3000));
  auto held = elsewhere->take();
  ASSERT_TRUE(held.ok());
  EXPECT_FALSE(here->try_take().has_value());
  std::thread giver([&] {
    std::this_thread::sleep_for(milliseconds(200));
    auto gone = std::move(*held);
  });
  const auto started = std::chrono::steady_clock::now();
  auto taken = here->take();
  giver.join();
  ASSERT_TRUE(taken.ok()) << taken.error_text();
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2500));
  EXPECT_FALSE(elsewhere->try_take().has_value());

  auto impatient = lock_on(file, milliseconds(100));
  auto refused = impatient->take();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::Busy);
  EXPECT_EQ(refused.error_text(),
            "Nothing was changed: another change of tweak values, in this or another Quillbright process, did not end "
            "within 100 ms");
  EXPECT_EQ(changes_busy_text(kChangeLockWait),
            "Nothing was changed: another change of tweak values, in this or another Quillbright process, did not end "
            "within 10 seconds");
}

}  // namespace
}  // namespace qb
