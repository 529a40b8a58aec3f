#pragma once
// The optimisation history: one row per tweak change the program makes
// (single applies and restores, profile applies, restores from a point),
// and one per such change that was tried and failed. Rows are never
// updated; a restore adds its own row.
#include <cstdint>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/machine.h"
#include "tweaks/tweak_definition.h"
#include "tweaks/tweak_engine.h"
#include "util/console.h"
#include "util/poison_mutex.h"
#include "util/result.h"

namespace qb {

enum class HistoryKind { Applied, RolledBack };

struct HistoryRow {
  std::string id;  // new random UUID
  int64_t timestamp = 0;  // Unix seconds; also rolled_back_at for a restore
  HistoryKind kind = HistoryKind::Applied;
};

// One change to record: what was tried on which tweak and how it ended.
// A failed outcome's message is the row's error_message; a successful
// one, or a failure without a message, stores NULL there.
struct HistoryEntry {
  TweakDefinition tweak;
  TweakOutcome outcome;
  HistoryKind kind = HistoryKind::Applied;
};

// The entry for a change that produced an outcome, or whose registry work
// itself failed: then the value stands as it was read before and after,
// and the failure is the reason.
HistoryEntry history_entry(Registry& registry, const TweakDefinition& tweak, const Result<TweakOutcome>& outcome,
                           HistoryKind kind);

Result<void> insert_history_row(Database& db, const TweakDefinition& tweak, const TweakOutcome& outcome,
                                const HistoryRow& row);

// The 200 newest rows, newest first, as the database returns them.
Result<std::vector<json>> newest_history_rows(Database& db);

// Number of rows removed.
Result<uint64_t> clear_history(Database& db);

// Records the outcome of a single apply or restore once its registry work
// is over. Fails only on a poisoned lock; the change itself stays made. A
// failed insert never fails the command; it is reported on standard error.
Result<void> record_tweak_change(PoisonMutex<Database>& db, Machine& machine, Console& console,
                                 const TweakDefinition& tweak, const TweakOutcome& outcome, HistoryKind kind);

// The same for the changes of one batch (a profile, a restore point), all
// under one lock. A failed insert is reported on standard error and the
// others are still written.
Result<void> record_tweak_changes(PoisonMutex<Database>& db, Machine& machine, Console& console,
                                  const std::vector<HistoryEntry>& entries);

}  // namespace qb
