/*
 * Stores, completes and settles the pending entries of recorded changes in
 * optimisation_history_pending. A change builds its entry with pending_change and commits it with
 * record_pending_change before the registry is written; complete_pending_change then writes the
 * history row under the entry's id and deletes the entry in one transaction.
 * settle_pending_changes handles entries a process left behind, comparing the registry's value now
 * with the entry's previous value to decide whether a row is written. Kinds are stored as text
 * through kind_text and read back by kind_of.
 */
#include "tweaks/history_journal.h"

#include <vector>

#include "database/write_transaction.h"
#include "tweaks/registry_access.h"

namespace qb {
namespace {

const char* kind_text(HistoryKind kind) {
  switch (kind) {
    case HistoryKind::RolledBack:
      return "rolled_back";
    case HistoryKind::Restored:
      return "restored";
    case HistoryKind::Applied:
      break;
  }
  // Applied, and any value outside the three named kinds, is stored as "applied".
  return "applied";
}

HistoryKind kind_of(const std::string& text) {
  if (text == "rolled_back") return HistoryKind::RolledBack;
  if (text == "restored") return HistoryKind::Restored;
  // Any other text, including an empty kind, reads as Applied.
  return HistoryKind::Applied;
}

std::string text_member(const json& row, const char* key) {
  const json& value = row[key];
  // A non-text member, such as a NULL undoes_id, reads as an empty string, matching the empty
  // undoes_id of any change that is not a rollback.
  return value.is_string() ? value.get<std::string>() : std::string();
}

PendingChange pending_from_row(const json& row) {
  PendingChange change;
  change.id = text_member(row, "id");
  change.tweak_id = text_member(row, "tweak_id");
  change.name = text_member(row, "name");
  change.category = text_member(row, "category");
  change.registry_path = text_member(row, "registry_path");
  change.registry_value_name = text_member(row, "registry_value_name");
  change.previous_value = text_member(row, "previous_value");
  change.target_value = text_member(row, "target_value");
  change.kind = kind_of(text_member(row, "kind"));
  // A timestamp that is not an integer reads as 0.
  change.timestamp = row["timestamp"].is_number_integer() ? row["timestamp"].get<int64_t>() : 0;
  change.undoes_id = text_member(row, "undoes_id");
  return change;
}

// The tweak a row names, as far as its row needs one: the texts live in
// `change`, which outlives the row's insert.
TweakDefinition row_tweak(const PendingChange& change) {
  TweakDefinition tweak;
  tweak.id = change.tweak_id;
  tweak.name = change.name;
  tweak.category_id = change.category;
  return tweak;
}

Result<void> remove_pending(Database& db, const std::string& id) {
  Result<uint64_t> removed = db.execute_sql("DELETE FROM optimisation_history_pending WHERE id = ?1", {id});
  if (!removed) return removed.error();
  return {};
}

}  // namespace

PendingChange pending_change(const TweakDefinition& tweak, HistoryKind kind, const HistoryRow& row,
                             const std::string& previous, const std::string& target) {
  return PendingChange{row.id,
                       std::string(tweak.id),
                       std::string(tweak.name),
                       std::string(tweak.category_id),
                       std::string(tweak.registry_path),
                       std::string(tweak.registry_value_name),
                       previous,
                       target,
                       kind,
                       row.timestamp,
                       row.undoes_id};
}

Result<void> record_pending_change(Database& db, const PendingChange& change) {
  auto transaction = WriteTransaction::begin(db);
  if (!transaction) return transaction.error();
  // An empty undoes_id is stored as NULL, and pending_from_row reads NULL back as empty, so the
  // value comes back as it went in.
  Result<uint64_t> inserted = db.execute_sql(
      "INSERT INTO optimisation_history_pending (id, tweak_id, name, category, registry_path, "
      "registry_value_name, previous_value, target_value, kind, timestamp, undoes_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, NULLIF(?11, ''))",
      {change.id, change.tweak_id, change.name, change.category, change.registry_path, change.registry_value_name,
       change.previous_value, change.target_value, std::string(kind_text(change.kind)), change.timestamp,
       change.undoes_id});
  if (!inserted) return inserted.error();
  // The entry's own commit, apart from the later row's, is what leaves it on disk when the process
  // ends before its history row is written.
  return transaction->commit();
}

Result<void> complete_pending_change(Database& db, const PendingChange& change, const HistoryEntry& entry) {
  auto transaction = WriteTransaction::begin(db);
  if (!transaction) return transaction.error();
  // The row takes the entry's id and timestamp but the kind of `entry`; with KeepStored a row
  // already under this id is left as it is, and the entry is still removed.
  const HistoryRow row{change.id, change.timestamp, entry.kind, change.undoes_id};
  if (auto inserted = insert_history_row(db, entry.tweak, entry.outcome, row, RowConflict::KeepStored); !inserted) {
    return inserted.error();
  }
  if (auto removed = remove_pending(db, change.id); !removed) return removed.error();
  return transaction->commit();
}

Result<SettledChanges> settle_pending_changes(Database& db, Registry& registry) {
  // Every change looks first, so the usual case costs one read and takes
  // no write lock.
  Result<int64_t> waiting = count_pending_changes(db);
  if (!waiting) return waiting.error();
  if (*waiting == 0) return SettledChanges{};
  auto transaction = WriteTransaction::begin(db);
  if (!transaction) return transaction.error();
  // Oldest first, and by insertion order within one second, so the rows are written in the order
  // the changes began.
  Result<std::vector<json>> rows = db.query_rows(
      "SELECT id, tweak_id, name, category, registry_path, registry_value_name, previous_value, target_value, "
      "kind, timestamp, undoes_id FROM optimisation_history_pending ORDER BY timestamp, rowid",
      {});
  if (!rows) return rows.error();
  SettledChanges settled;
  for (const json& stored : *rows) {
    const PendingChange change = pending_from_row(stored);
    Result<std::string> read = read_registry_value(registry, change.registry_path, change.registry_value_name);
    // Any failed read counts as kNotSet, the same text a removal's target holds, so a removal that
    // landed reads as having reached its target.
    const std::string now = read ? std::move(*read) : std::string(kNotSet);
    // Example: previous "1", target "0". A read of "0" writes a successful row with new value "0";
    // a read of "5" writes an unsuccessful row with new value "5" and no message; a read of "1"
    // drops the entry, since nothing changed.
    if (now != change.previous_value) {
      const TweakOutcome outcome{change.previous_value, now, std::string(), now == change.target_value};
      const HistoryRow row{change.id, change.timestamp, change.kind, change.undoes_id};
      if (auto inserted = insert_history_row(db, row_tweak(change), outcome, row, RowConflict::KeepStored);
          !inserted) {
        return inserted.error();
      }
      ++settled.completed;
    } else {
      ++settled.dropped;
    }
    // Completed or dropped, each entry is removed, so a second settle finds none of them.
    if (auto removed = remove_pending(db, change.id); !removed) return removed.error();
  }
  if (auto committed = transaction->commit(); !committed) return committed.error();
  return settled;
}

Result<int64_t> count_pending_changes(Database& db) {
  Result<std::vector<json>> rows = db.query_rows("SELECT COUNT(*) AS n FROM optimisation_history_pending", {});
  if (!rows) return rows.error();
  // COUNT(*) always yields exactly one row, so front() has a row to read.
  return rows->front()["n"].get<int64_t>();
}

Result<std::vector<std::string>> pending_change_names(Database& db) {
  Result<std::vector<json>> rows = db.query_rows(
      "SELECT name FROM optimisation_history_pending GROUP BY name ORDER BY MIN(timestamp), MIN(rowid)", {});
  if (!rows) return rows.error();
  std::vector<std::string> names;
  for (const json& row : *rows) names.push_back(text_member(row, "name"));
  return names;
}

}  // namespace qb
