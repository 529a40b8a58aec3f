#include "tweaks/optimisation_history.h"

#include "platform/uuid_generator.h"
#include "tweaks/row_stamp.h"

namespace qb {
namespace {

constexpr const char* kInsertApplied =
    "INSERT INTO optimisation_history (id, tweak_id, name, category, previous_value, new_value, "
    "timestamp, success, rolled_back) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0)";

constexpr const char* kInsertRolledBack =
    "INSERT INTO optimisation_history (id, tweak_id, name, category, previous_value, new_value, "
    "timestamp, success, rolled_back, rolled_back_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, ?9)";

constexpr const char* kInsertFailedApply =
    "INSERT INTO optimisation_history (id, tweak_id, name, category, previous_value, new_value, "
    "timestamp, success, rolled_back, error_message) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9)";

constexpr const char* kInsertFailedRollBack =
    "INSERT INTO optimisation_history (id, tweak_id, name, category, previous_value, new_value, "
    "timestamp, success, rolled_back, rolled_back_at, error_message) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, ?9, ?10)";

constexpr const char* kSelectNewest =
    "SELECT id, tweak_id, name, category, previous_value, new_value, timestamp, success, "
    "error_message, rolled_back, rolled_back_at FROM optimisation_history ORDER BY timestamp DESC, rowid DESC "
    "LIMIT 200";

}  // namespace

Result<void> insert_history_row(Database& db, const TweakDefinition& tweak, const TweakOutcome& outcome,
                                const HistoryRow& row) {
  SqlParams params{row.id,
                   std::string(tweak.id),
                   std::string(tweak.name),
                   std::string(tweak.category_id),
                   outcome.previous_value,
                   outcome.new_value,
                   row.timestamp,
                   outcome.success};
  const bool rolled_back = row.kind == HistoryKind::RolledBack;
  if (rolled_back) params.push_back(row.timestamp);
  const bool failed = !row.error_message.empty();
  if (failed) params.push_back(row.error_message);
  const char* sql = rolled_back ? (failed ? kInsertFailedRollBack : kInsertRolledBack)
                                : (failed ? kInsertFailedApply : kInsertApplied);
  Result<uint64_t> inserted = db.execute_sql(sql, params);
  if (!inserted) return inserted.error();
  return {};
}

Result<std::vector<json>> newest_history_rows(Database& db) { return db.query_rows(kSelectNewest, {}); }

Result<uint64_t> clear_history(Database& db) {
  return db.execute_sql("DELETE FROM optimisation_history", {});
}

HistoryEntry failed_change_entry(Registry& registry, const TweakDefinition& tweak, HistoryKind kind,
                                 const std::string& error_text) {
  const std::string value = read_tweak_value(registry, tweak);
  return HistoryEntry{tweak, TweakOutcome{value, value, error_text, false}, kind, error_text};
}

HistoryEntry outcome_entry(const TweakDefinition& tweak, const TweakOutcome& outcome, HistoryKind kind) {
  return HistoryEntry{tweak, outcome, kind, outcome.success ? std::string() : outcome.message};
}

Result<void> record_tweak_changes(PoisonMutex<Database>& db, Machine& machine, Console& console,
                                  const std::vector<HistoryEntry>& entries) {
  if (entries.empty()) return {};
  auto guard = db.lock();
  if (!guard) return guard.error();
  for (const HistoryEntry& entry : entries) {
    const HistoryRow row{machine.uuids->new_uuid_v4(), unix_seconds_now(*machine.clock), entry.kind,
                         entry.error_message};
    Result<void> inserted = insert_history_row(**guard, entry.tweak, entry.outcome, row);
    if (!inserted) console.err("Failed to record history: " + inserted.error_text());
  }
  return {};
}

Result<void> record_tweak_change(PoisonMutex<Database>& db, Machine& machine, Console& console,
                                 const TweakDefinition& tweak, const TweakOutcome& outcome,
                                 HistoryKind kind, const std::string& error_message) {
  auto guard = db.lock();
  if (!guard) return guard.error();
  const HistoryRow row{machine.uuids->new_uuid_v4(), unix_seconds_now(*machine.clock), kind, error_message};
  Result<void> inserted = insert_history_row(**guard, tweak, outcome, row);
  if (!inserted && kind == HistoryKind::Applied) {
    console.err("Failed to record history: " + inserted.error_text());
  }
  return {};
}

}  // namespace qb
