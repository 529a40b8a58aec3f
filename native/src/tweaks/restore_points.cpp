#include "tweaks/restore_points.h"

#include "platform/elevation.h"
#include "platform/uuid_generator.h"
#include "tweaks/row_stamp.h"
#include "tweaks/system_restore_checkpoint.h"
#include "tweaks/tweak_snapshot.h"
#include "util/name_text.h"

namespace qb {

Result<void> insert_restore_point(Database& db, const NewRestorePoint& point) {
  Result<uint64_t> inserted = db.execute_sql(
      "INSERT INTO restore_points (id, name, description, created_at, tweak_snapshot, "
      "is_system_restore_point) VALUES (?1, ?2, ?3, ?4, ?5, 0)",
      {point.id, point.name, std::string(kRestorePointDescription), point.now, point.snapshot_text});
  if (!inserted) return inserted.error();
  return {};
}

Result<std::string> restore_point_snapshot_text(Database& db, const std::string& point_id) {
  Result<std::vector<json>> rows =
      db.query_rows("SELECT tweak_snapshot FROM restore_points WHERE id = ?1", {point_id});
  if (!rows) return rows.error();
  if (rows->empty()) return Error(kRestorePointNotFound);
  const json& snapshot = rows->front()["tweak_snapshot"];
  if (!snapshot.is_string()) return Error(kRestorePointNotFound);
  return snapshot.get<std::string>();
}

Result<RestorePointCreated> create_restore_point(const TweakWorkplace& place, const std::string& name) {
  if (auto checked = check_name("Restore point", name); !checked) return checked.error();
  Machine& machine = place.machine;
  std::string id = machine.uuids->new_uuid_v4();
  {
    // The values are read while no change is under way: a run of another
    // process holds the lock to its end, so none of its values is taken
    // half way. Windows' checkpoint, which can take minutes, is asked for
    // after the lock is given up.
    Result<ChangeLock::Held> changes = place.changes.take();
    if (!changes) return changes.error();
    const NewRestorePoint point{id, name, unix_seconds_now(*machine.clock),
                                tweak_snapshot_text(take_tweak_snapshot(*machine.registry))};
    auto guard = place.db.lock();
    if (!guard) return guard.error();
    if (Result<void> inserted = insert_restore_point(**guard, point); !inserted) return inserted.error();
  }
  const std::string message = create_windows_restore_point(*machine.processes, name);
  return RestorePointCreated{std::move(id), message, true};
}

Result<SnapshotRestoreCounts> restore_from_point(const TweakWorkplace& place, const std::string& point_id) {
  Result<std::string> snapshot = [&]() -> Result<std::string> {
    auto guard = place.db.lock();
    if (!guard) return guard.error();
    return restore_point_snapshot_text(**guard, point_id);
  }();
  if (!snapshot) return snapshot.error();
  const std::vector<TweakSnapshotItem> items = parse_tweak_snapshot(*snapshot);
  Result<RecordedRun> run = RecordedRun::open(place);
  if (!run) return run.error();
  const bool elevated = place.machine.elevation && place.machine.elevation->is_elevated();
  const SnapshotRestoreCounts counts = restore_tweak_snapshot(*place.machine.registry, elevated, items, &*run);
  // Refused before its first change, the restore changed nothing.
  if (counts.applied == 0 && counts.failed == 0 && counts.not_tried > 0) return Error(counts.history_failure);
  return counts;
}

}  // namespace qb
