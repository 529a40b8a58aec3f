#pragma once
// Changes about to be made, kept in `optimisation_history_pending` so that
// the history is never behind the registry: an entry is committed before
// its value is written, and leaves in the same transaction that writes its
// history row. Whatever a process that ended in between left behind is
// settled by reading the registry, by the next change or start of any
// process on the data folder. Entries are written, completed and settled
// only under the change lock (change_lock.h): a live process's entry is
// therefore never settled, since that process holds the lock until its row
// is written.
#include <cstdint>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/registry.h"
#include "tweaks/optimisation_history.h"
#include "util/result.h"

namespace qb {

struct PendingChange {
  std::string id;  // also the id of the history row that completes it
  std::string tweak_id;
  std::string name;
  std::string category;
  std::string registry_path;
  std::string registry_value_name;
  std::string previous_value;  // as read just before the change
  std::string target_value;    // what is about to be written; kNotSet for a removal
  HistoryKind kind = HistoryKind::Applied;
  int64_t timestamp = 0;  // Unix seconds; also the row's
  std::string undoes_id;  // a rollback's: the row it undoes (HistoryRow's)
};

// The entry for a change of `tweak` from `previous` to `target`.
PendingChange pending_change(const TweakDefinition& tweak, HistoryKind kind, const HistoryRow& row,
                             const std::string& previous, const std::string& target);

// Commits the entry in a write transaction of its own, so that it is on the
// disk before the registry is touched.
Result<void> record_pending_change(Database& db, const PendingChange& change);

// Writes the history row of `entry` under the pending entry's id and
// removes the entry, in one write transaction. A row already stored under
// that id is kept as it is (a process of an earlier version, without the
// change lock, may have settled the entry meanwhile).
Result<void> complete_pending_change(Database& db, const PendingChange& change, const HistoryEntry& entry);

struct SettledChanges {
  int64_t completed = 0;  // the value had changed: the row was written
  int64_t dropped = 0;    // the value was as before: nothing to record
};

// Settles every pending entry under one write transaction: reads the value
// it names; when it differs from the value before, writes the history row
// with the value read (successful when it is the target), and either way
// removes the entry. REQUIRES: the change lock is held, so that every entry
// is one an ended process left.
Result<SettledChanges> settle_pending_changes(Database& db, Registry& registry);

// The number of entries waiting.
Result<int64_t> count_pending_changes(Database& db);

// The tweak names of the entries waiting, oldest first, each once.
Result<std::vector<std::string>> pending_change_names(Database& db);

}  // namespace qb
