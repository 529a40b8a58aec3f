#pragma once
// The pages' commands that have started and not yet answered. The closing
// road waits for them before the process ends, so that a change under way
// (a registry value written, its history row not yet) is never cut in two.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "state/invocation.h"

namespace qb {

class CommandsInFlight {
 public:
  CommandsInFlight() : shared_(std::make_shared<Shared>()) {}

  // `road` with every invocation counted from the moment it is handed on
  // until its answer has been given. The returned road may outlive this
  // object.
  CommandRoad count(CommandRoad road) const;

  size_t running() const;

  // Waits until no counted command runs, or `limit` has passed; true when
  // none runs. Any thread but one that a command's answer needs.
  bool wait_until_none(std::chrono::milliseconds limit) const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::condition_variable idle;
    size_t running = 0;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace qb
