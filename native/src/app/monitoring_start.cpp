#include <stdexcept>

#include "app/ai_init_task.h"
#include "state/app_state.h"

namespace qb {

void switch_monitoring_on(AppState& state) {
  auto monitor = state.monitor->lock();
  if (!monitor) throw std::runtime_error(kPoisonedLockText);
  (*monitor)->start_monitoring();
}

}  // namespace qb
