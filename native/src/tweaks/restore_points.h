#pragma once
// Restore points: a stored snapshot of every catalogue tweak's value. No
// operation lists them; the front end keeps the id it was given.
#include <cstdint>
#include <string>

#include "database/database.h"
#include "platform/machine.h"
#include "util/console.h"
#include "util/poison_mutex.h"
#include "tweaks/recorded_run.h"
#include "tweaks/tweak_snapshot.h"
#include "util/json_record.h"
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

// The reply of a point's creation; success is always true, a failure
// being an error.
struct RestorePointCreated {
  std::string id;
  std::string message;
  bool success = true;
};

template <class Visit>
void each_field(const RestorePointCreated& r, Visit&& field) {
  field("id", r.id);
  field("message", r.message);
  field("success", r.success);
}

// Reads every tweak and stores the snapshot under the change lock, so that
// a run of changes (of this or another process) is in the point wholly or
// not at all; then asks Windows System Restore for a checkpoint of its own.
// Fails on the name, the locks (busy, poisoned) or the insert, and then
// asks Windows for nothing.
Result<RestorePointCreated> create_restore_point(const TweakWorkplace& place, const std::string& name);

// Writes the recorded values back, in one RecordedRun. Every tweak it
// changed, and every one it failed on, gets a history row of the kind
// Restored, so the history holds every change the program made.
Result<SnapshotRestoreCounts> restore_from_point(const TweakWorkplace& place, const std::string& point_id);

// What a restore point is called in its row: the user named it, so it is
// not described as automatic.
inline constexpr const char* kRestorePointDescription = "Quillbright snapshot of every tweak value";

}  // namespace qb
