#include "shell/commands_in_flight.h"

#include <utility>

namespace qb {

CommandRoad CommandsInFlight::count(CommandRoad road) const {
  return [shared = shared_, road = std::move(road)](Invocation invocation) {
    {
      std::lock_guard lock(shared->mutex);
      ++shared->running;
    }
    invocation.respond = [shared, respond = std::move(invocation.respond)](const InvokeOutcome& outcome) {
      if (respond) respond(outcome);
      bool idle = false;
      {
        std::lock_guard lock(shared->mutex);
        idle = --shared->running == 0;
      }
      if (idle) shared->idle.notify_all();
    };
    road(std::move(invocation));
  };
}

size_t CommandsInFlight::running() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->running;
}

bool CommandsInFlight::wait_until_none(std::chrono::milliseconds limit) const {
  std::unique_lock lock(shared_->mutex);
  return shared_->idle.wait_for(lock, limit, [this] { return shared_->running == 0; });
}

}  // namespace qb
