#pragma once
// The one managed state object every stateful command receives.
#include <memory>

#include "ai/ai_engine.h"
#include "database/database.h"
#include "hardware/hardware_monitor.h"
#include "platform/machine.h"
#include "util/poison_mutex.h"

namespace qb {

struct AppState {
  std::shared_ptr<PoisonMutex<Database>> db;
  std::shared_ptr<PoisonMutex<HardwareMonitor>> monitor;
  std::shared_ptr<AiEngine> ai;
  // The machine every domain module works on (the simulated one here).
  std::shared_ptr<Machine> machine;
};

}  // namespace qb
