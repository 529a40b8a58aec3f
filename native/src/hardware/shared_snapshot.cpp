#include "hardware/shared_snapshot.h"

#include "util/thread_pool.h"

namespace qb {

Result<SystemInfo> SnapshotSharing::take(const Collect& collect) {
  std::unique_lock lock(mutex_);
  if (under_way_.valid()) {
    std::shared_future<Result<SystemInfo>> joined = under_way_;
    ++waiting_;
    lock.unlock();
    Result<SystemInfo> result = [&] {
      BlockingWait waiting;
      return joined.get();
    }();
    lock.lock();
    --waiting_;
    return result;
  }
  std::promise<Result<SystemInfo>> promise;
  under_way_ = promise.get_future().share();
  lock.unlock();

  Result<SystemInfo> result = make_error("the system snapshot failed");
  try {
    result = collect();
  } catch (...) {
    // The callers that joined must not wait forever; the text above is
    // theirs, the exception this caller's.
    lock.lock();
    under_way_ = {};
    lock.unlock();
    promise.set_value(result);
    throw;
  }
  lock.lock();
  under_way_ = {};
  lock.unlock();
  promise.set_value(result);
  return result;
}

size_t SnapshotSharing::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace qb
