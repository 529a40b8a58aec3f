#pragma once
// Snapshots asked for while one is being taken share that one's result.
// A collection holds the monitor for at least the CPU sample window, so
// callers queueing for fresh collections would each wait a window more than
// the one before; a caller that arrives during a collection gets readings at
// most one window old either way.
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "hardware/system_info.h"
#include "util/result.h"

namespace qb {

class SnapshotSharing {
 public:
  using Collect = std::function<Result<SystemInfo>()>;

  // Runs `collect` on this thread, unless a collection is under way: then
  // waits for that one and answers its result. Collections that begin
  // after this one has ended are new ones.
  Result<SystemInfo> take(const Collect& collect);

  // How many callers wait for a collection under way.
  size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::shared_future<Result<SystemInfo>> under_way_;
  size_t waiting_ = 0;
};

}  // namespace qb
