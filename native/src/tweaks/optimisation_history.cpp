/*
 * Writes and reads the optimisation_history table: insert_history_row maps a tweak, its outcome
 * and a HistoryRow onto one row, newest_history_rows pages through the rows newest first,
 * history_counts sorts every row into one of four disjoint kinds, and clear_history deletes them
 * all. HistoryKind has no column of its own; it is spread over rolled_back and rolled_back_at.
 * history_entry builds the entry for a change whose registry work failed.
 */
#include "tweaks/optimisation_history.h"

#include <algorithm>
#include <cstdint>
#include <string>


namespace qb {
namespace {

// A rollback's or restore's time is also its rolled_back_at (?11 says
// which rows carry one); a failure's message is its error_message, and an
// empty one is stored as NULL like no message at all.
constexpr const char* kInsertRow =
    "INSERT INTO optimisation_history (id, tweak_id, name, category, previous_value, new_value, "
    "timestamp, success, rolled_back, rolled_back_at, error_message, undoes_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, CASE WHEN ?11 THEN ?7 END, NULLIF(?10, ''), NULLIF(?12, ''))";
// Added only for RowConflict::KeepStored: an insert under an id already stored then succeeds and
// leaves that row unchanged, where otherwise the id conflict fails it.
constexpr const char* kKeepStored = " ON CONFLICT (id) DO NOTHING";

constexpr const char* kSelectNewest =
    "SELECT id, tweak_id, name, category, previous_value, new_value, timestamp, success, "
    "error_message, rolled_back, rolled_back_at, undoes_id FROM optimisation_history "
    "ORDER BY timestamp DESC, rowid DESC "
    "LIMIT ?1 OFFSET ?2";

// The kinds as HistoryKind tells them; a row whose change did not take
// counts as failed first.
constexpr const char* kCountKinds =
    "SELECT COUNT(*) AS total, "
    "COALESCE(SUM(success IS NOT 1), 0) AS failed, "
    "COALESCE(SUM(success IS 1 AND rolled_back IS 1), 0) AS rolled_back, "
    "COALESCE(SUM(success IS 1 AND rolled_back IS NOT 1 AND rolled_back_at IS NOT NULL), 0) AS restored "
    "FROM optimisation_history";

}  // namespace

Result<void> insert_history_row(Database& db, const TweakDefinition& tweak, const TweakOutcome& outcome,
                                const HistoryRow& row, RowConflict conflict) {
  // The order follows kInsertRow's numbers: ?9 is true only for RolledBack, ?11 (which fills
  // rolled_back_at) for RolledBack and Restored, and ?10 holds the message only when the outcome
  // failed.
  SqlParams params{row.id,
                   std::string(tweak.id),
                   std::string(tweak.name),
                   std::string(tweak.category_id),
                   outcome.previous_value,
                   outcome.new_value,
                   row.timestamp,
                   outcome.success,
                   row.kind == HistoryKind::RolledBack,
                   outcome.success ? std::string() : outcome.message,
                   row.kind != HistoryKind::Applied,
                   row.undoes_id};
  const std::string sql = std::string(kInsertRow) + (conflict == RowConflict::KeepStored ? kKeepStored : "");
  Result<uint64_t> inserted = db.execute_sql(sql, params);
  if (!inserted) return inserted.error();
  return {};
}

Result<std::vector<HistoryRecord>> newest_history_rows(Database& db, uint64_t offset) {
  // SQLite's integers are signed; an offset past them skips every row.
  const auto skip = static_cast<int64_t>(std::min<uint64_t>(offset, INT64_MAX));
  return db.query_records<HistoryRecord>(kSelectNewest, {static_cast<int64_t>(kHistoryPageRows), skip},
                                         kHistoryPageRows);
}

Result<HistoryCounts> history_counts(Database& db) {
  Result<std::vector<json>> rows = db.query_rows(kCountKinds, {});
  if (!rows) return rows.error();
  const json& r = rows->front();
  const int64_t total = r["total"].get<int64_t>();
  const int64_t failed = r["failed"].get<int64_t>();
  const int64_t rolled_back = r["rolled_back"].get<int64_t>();
  const int64_t restored = r["restored"].get<int64_t>();
  // Successful is what remains: of 10 rows with 2 failed, 3 rolled back and 1 restored, 4 are
  // successful.
  return HistoryCounts{failed, restored, rolled_back, total - failed - rolled_back - restored, total};
}

Result<uint64_t> clear_history(Database& db) {
  return db.execute_sql("DELETE FROM optimisation_history", {});
}

HistoryEntry history_entry(Registry& registry, const TweakDefinition& tweak, const Result<TweakOutcome>& outcome,
                           HistoryKind kind) {
  if (outcome) return HistoryEntry{tweak, *outcome, kind};
  const std::string value = read_tweak_value(registry, tweak);
  // The value is read once, after the failure, and stands as both the previous and the new value;
  // the error text becomes the message and success is false.
  return HistoryEntry{tweak, TweakOutcome{value, value, outcome.error_text(), false}, kind};
}

}  // namespace qb
