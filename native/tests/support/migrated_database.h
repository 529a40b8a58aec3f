#pragma once
// A database in memory with every migration applied and foreign keys
// enforced, as the program opens its own file.
#include <memory>

#include "database/database.h"
#include "util/poison_mutex.h"

namespace qb::test {

std::shared_ptr<PoisonMutex<Database>> migrated_database();

// Marks the lock broken, as a task that failed while holding it would.
void poison(PoisonMutex<Database>& db);

}  // namespace qb::test
