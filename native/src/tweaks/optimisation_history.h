#pragma once
// The optimisation history: one row per single apply or restore that made a
// change. Rows are never updated; a restore adds its own row.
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

Result<void> insert_history_row(Database& db, const TweakDefinition& tweak, const TweakOutcome& outcome,
                                const HistoryRow& row);

// The 200 newest rows, newest first, as the database returns them.
Result<std::vector<json>> newest_history_rows(Database& db);

// Number of rows removed.
Result<uint64_t> clear_history(Database& db);

// Records the outcome of a single apply or restore once its registry work
// is over. Fails only on a poisoned lock; the change itself stays made. A
// failed insert never fails the command: an apply reports it on standard
// error, a restore drops it.
Result<void> record_tweak_change(PoisonMutex<Database>& db, Machine& machine, Console& console,
                                 const TweakDefinition& tweak, const TweakOutcome& outcome,
                                 HistoryKind kind);

}  // namespace qb
