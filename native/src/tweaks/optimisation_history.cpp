#include "tweaks/optimisation_history.h"

#include <optional>

#include "database/write_transaction.h"
#include "platform/uuid_generator.h"
#include "tweaks/row_stamp.h"
#include "tweaks/tweak_locks.h"

namespace qb {
namespace {

// A restore's time is also its rolled_back_at; a failure's message is its
// error_message, and an empty one is stored as NULL like no message at all.
constexpr const char* kInsertRow =
    "INSERT INTO optimisation_history (id, tweak_id, name, category, previous_value, new_value, "
    "timestamp, success, rolled_back, rolled_back_at, error_message) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, CASE WHEN ?9 THEN ?7 END, NULLIF(?10, ''))";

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
                   outcome.success,
                   row.kind == HistoryKind::RolledBack,
                   outcome.success ? std::string() : outcome.message};
  Result<uint64_t> inserted = db.execute_sql(kInsertRow, params);
  if (!inserted) return inserted.error();
  return {};
}

Result<std::vector<json>> newest_history_rows(Database& db) { return db.query_rows(kSelectNewest, {}); }

Result<uint64_t> clear_history(Database& db) {
  return db.execute_sql("DELETE FROM optimisation_history", {});
}

HistoryEntry history_entry(Registry& registry, const TweakDefinition& tweak, const Result<TweakOutcome>& outcome,
                           HistoryKind kind) {
  if (outcome) return HistoryEntry{tweak, *outcome, kind};
  const std::string value = read_tweak_value(registry, tweak);
  return HistoryEntry{tweak, TweakOutcome{value, value, outcome.error_text(), false}, kind};
}

Result<void> change_with_history(PoisonMutex<Database>& db, Machine& machine, Console& console,
                                 const std::function<std::vector<HistoryEntry>()>& change) {
  auto guard = db.lock();
  if (!guard) return guard.error();
  auto transaction = WriteTransaction::begin(**guard);
  if (!transaction) return Error(std::string(kHistoryUnavailable) + " (" + transaction.error_text() + ")");
  const std::vector<HistoryEntry> entries = change();
  std::optional<Error> failure;
  for (const HistoryEntry& entry : entries) {
    const HistoryRow row{machine.uuids->new_uuid_v4(), unix_seconds_now(*machine.clock), entry.kind};
    Result<void> inserted = insert_history_row(**guard, entry.tweak, entry.outcome, row);
    if (!inserted) {
      console.err("Failed to record history: " + inserted.error_text());
      if (!failure) failure = inserted.error();
    }
  }
  if (auto committed = transaction->commit(); !committed) {
    console.err("Failed to record history: " + committed.error_text());
    if (!failure) failure = committed.error();
  }
  if (failure) return Error("The change was made, but its history could not be written: " + failure->text);
  return {};
}

Result<void> change_tweaks_with_history(PoisonMutex<Database>& db, Machine& machine, Console& console,
                                        const std::vector<std::string>& tweak_ids,
                                        const std::function<void(std::vector<HistoryEntry>&)>& change) {
  const auto tweak_locks = lock_tweaks(tweak_ids);
  return change_with_history(db, machine, console, [&] {
    std::vector<HistoryEntry> entries;
    change(entries);
    return entries;
  });
}

}  // namespace qb
