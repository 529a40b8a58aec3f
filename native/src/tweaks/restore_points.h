#pragma once
// Restore points: a stored snapshot of every catalogue tweak's value. No
// operation lists them; the front end keeps the id it was given.
#include <cstdint>
#include <string>

#include "database/database.h"
#include "platform/machine.h"
#include "util/console.h"
#include "util/poison_mutex.h"
#include "util/result.h"

namespace qb {

inline constexpr const char* kRestorePointNotFound = "Restore point not found";

struct NewRestorePoint {
  std::string id;
  std::string name;  // stored exactly as received
  int64_t now = 0;
  std::string snapshot_text;
};

Result<void> insert_restore_point(Database& db, const NewRestorePoint& point);

// The stored snapshot text; kRestorePointNotFound when there is no such row.
Result<std::string> restore_point_snapshot_text(Database& db, const std::string& point_id);

// Reads every tweak, stores the snapshot, then asks Windows System Restore
// for a checkpoint of its own. Answers {"id","message","success"}; fails
// only on the lock or the insert, and then asks Windows for nothing.
Result<json> create_restore_point(PoisonMutex<Database>& db, Machine& machine, const std::string& name);

// Writes the recorded values back; {"failed","message","restored","success"}.
// Every tweak it changed, and every one it failed on, gets a history row of
// the kind Restored, so the history holds every change the program made.
Result<json> restore_from_point(PoisonMutex<Database>& db, Machine& machine, Console& console,
                                const std::string& point_id);

// What a restore point is called in its row: the user named it, so it is
// not described as automatic.
inline constexpr const char* kRestorePointDescription = "Quillbright snapshot of every tweak value";

}  // namespace qb
