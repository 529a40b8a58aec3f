#pragma once
// The optimisation history: one row per tweak change the program makes
// (single applies and restores, profile applies, restores from a point),
// and one per such change that was tried and failed. Rows are never
// updated; a restore adds its own row.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/registry.h"
#include "tweaks/tweak_definition.h"
#include "tweaks/tweak_engine.h"
#include "util/json_record.h"
#include "util/result.h"

namespace qb {

// What made a row, told apart by existing columns so that files written
// before keep their meaning:
// - Applied: an apply, alone or in a profile (rolled_back 0, rolled_back_at
//   NULL);
// - RolledBack: a restore to the Windows default (rolled_back 1,
//   rolled_back_at = timestamp);
// - Restored: a value put back from a restore point (rolled_back 0,
//   rolled_back_at = timestamp). It may put an applied value back, so it is
//   a change of its own that can itself be rolled back, not a rollback.
// Rows that restores from a point wrote before Restored existed read as
// rollbacks.
enum class HistoryKind { Applied, RolledBack, Restored };

struct HistoryRow {
  std::string id;  // new random UUID
  int64_t timestamp = 0;  // Unix seconds; also rolled_back_at for a rollback or a restore
  HistoryKind kind = HistoryKind::Applied;
  // A rollback of one row: that row's id (stored as undoes_id), so the pages
  // mark that row, and only it, as undone. Empty for any other change.
  std::string undoes_id;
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

// What an insert does when a row with its id is stored already: fail (as
// for any new row), or keep the stored one (a pending change that another
// process settled meanwhile, under the same id).
enum class RowConflict { Fail, KeepStored };

Result<void> insert_history_row(Database& db, const TweakDefinition& tweak, const TweakOutcome& outcome,
                                const HistoryRow& row, RowConflict conflict = RowConflict::Fail);

inline constexpr uint64_t kHistoryPageRows = 200;

// One stored row as the pages read it; success and rolled_back are 0 or 1.
struct HistoryRecord {
  std::string category;
  std::optional<std::string> error_message;
  std::string id;
  std::string name;
  std::string new_value;
  std::string previous_value;
  int64_t rolled_back = 0;
  std::optional<int64_t> rolled_back_at;
  int64_t success = 0;
  int64_t timestamp = 0;
  std::string tweak_id;
  // The row a rollback undid; null for any other row, and for rollbacks
  // stored before the link was kept (the pages then match it by its values).
  std::optional<std::string> undoes_id;
};

// Keys ascending, as the rows have always been written.
template <class Visit>
void each_field(const HistoryRecord& r, Visit&& field) {
  field("category", r.category);
  field("error_message", r.error_message);
  field("id", r.id);
  field("name", r.name);
  field("new_value", r.new_value);
  field("previous_value", r.previous_value);
  field("rolled_back", r.rolled_back);
  field("rolled_back_at", r.rolled_back_at);
  field("success", r.success);
  field("timestamp", r.timestamp);
  field("tweak_id", r.tweak_id);
  field("undoes_id", r.undoes_id);
}

// The 200 newest rows after skipping `offset` of them, newest first. Rows
// that share a second come newest-inserted first, so pages meet without a
// gap or overlap while no row is added.
Result<std::vector<HistoryRecord>> newest_history_rows(Database& db, uint64_t offset = 0);

// Counts over the whole history. The four kinds are disjoint and add up to
// the total: a row whose change did not take is failed, whatever made it.
struct HistoryCounts {
  int64_t failed = 0;
  int64_t restored = 0;
  int64_t rolled_back = 0;
  int64_t successful = 0;
  int64_t total = 0;
};

template <class Visit>
void each_field(const HistoryCounts& r, Visit&& field) {
  field("failed", r.failed);
  field("restored", r.restored);
  field("rolledBack", r.rolled_back);
  field("successful", r.successful);
  field("total", r.total);
}

Result<HistoryCounts> history_counts(Database& db);

// Number of rows removed.
Result<uint64_t> clear_history(Database& db);

}  // namespace qb
