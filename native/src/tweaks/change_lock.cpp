#include "tweaks/change_lock.h"

#include <algorithm>
#include <thread>

namespace qb {

std::string changes_busy_text(std::chrono::milliseconds wait) {
  const std::string waited = wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " seconds"
                                                      : std::to_string(wait.count()) + " ms";
  return "Nothing was changed: another change of tweak values, in this or another Quillbright process, did not end "
         "within " +
         waited;
}

ChangeLock::Held::~Held() {
  if (!owner_) return;
  // The file first: the other processes may go on while this one still
  // hands the lock to its own next holder.
  if (owner_->file_) owner_->file_->unlock();
  owner_->mutex_.unlock();
}

Result<ChangeLock::Held> ChangeLock::take() {
  using std::chrono::steady_clock;
  const steady_clock::time_point deadline = steady_clock::now() + wait_;
  // This process's own holders queue on the mutex, so only one of its
  // threads at a time asks the system.
  if (!mutex_.try_lock_until(deadline)) return Error(changes_busy_text(wait_), ErrorKind::Busy);
  Held held(this);
  if (!file_) return held;
  // The system's lock cannot wait with a limit everywhere, so it is asked
  // again and again, soon at first: a change of another process usually
  // ends within milliseconds.
  std::chrono::milliseconds pause{1};
  for (;;) {
    Result<bool> taken = file_->try_lock();
    if (!taken) return taken.error();
    if (*taken) return held;
    const steady_clock::time_point now = steady_clock::now();
    if (now >= deadline) return Error(changes_busy_text(wait_), ErrorKind::Busy);
    std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

std::optional<ChangeLock::Held> ChangeLock::try_take() {
  if (!mutex_.try_lock()) return std::nullopt;
  Held held(this);
  if (!file_) return held;
  Result<bool> taken = file_->try_lock();
  if (!taken || !*taken) return std::nullopt;
  return held;
}

}  // namespace qb
