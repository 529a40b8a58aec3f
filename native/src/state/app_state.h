#pragma once
// The one managed state object every stateful command receives.
#include <memory>

#include "database/database.h"
#include "hardware/hardware_monitor.h"
#include "hardware/shared_snapshot.h"
#include "platform/machine.h"
#include "tweaks/change_lock.h"
#include "util/poison_mutex.h"

namespace qb {

struct AiEngine;

struct AppState {
  std::shared_ptr<PoisonMutex<Database>> db;
  // Taken by every recorded change of a tweak value before `db`; the setup
  // makes it the data folder's, shared with every process there. A state
  // built by hand excludes its own changes only.
  std::shared_ptr<ChangeLock> changes = std::make_shared<ChangeLock>();
  std::shared_ptr<PoisonMutex<HardwareMonitor>> monitor;
  // Snapshot commands that arrive during a collection share its result.
  std::shared_ptr<SnapshotSharing> snapshots = std::make_shared<SnapshotSharing>();
  // The assistant's engine, made by the setup.
  std::shared_ptr<AiEngine> ai;
  // The machine every domain module works on: the simulated one on Linux,
  // the real one on Windows.
  std::shared_ptr<Machine> machine;
};

}  // namespace qb
