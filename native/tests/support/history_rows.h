#pragma once
// The newest history rows as the command writes them, for tests that read
// them by key, and a history that refuses some rows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tweaks/optimisation_history.h"
#include "util/poison_mutex.h"

namespace qb::test {

// From now on the database refuses every history row of `tweak_id` with
// `reason`, as a full disk or a held database would refuse one row; the
// rest of the history is written as usual.
inline void refuse_history_rows_of(PoisonMutex<Database>& db, const std::string& tweak_id, const std::string& reason) {
  auto guard = db.lock();
  ASSERT_TRUE(guard.ok());
  // Neither text comes from outside the tests, so it is spliced in.
  auto created = (*guard)->execute_sql("CREATE TEMP TRIGGER \"refuse " + tweak_id +
                                           "\" BEFORE INSERT ON optimisation_history WHEN NEW.tweak_id = '" + tweak_id +
                                           "' BEGIN SELECT RAISE(ABORT, '" + reason + "'); END",
                                       {});
  ASSERT_TRUE(created.ok()) << created.error_text();
}

inline Result<std::vector<json>> history_rows_json(Database& db) {
  auto rows = newest_history_rows(db);
  if (!rows) return rows.error();
  std::vector<json> out;
  for (const HistoryRecord& row : *rows) out.push_back(json(record_json(row)));
  return out;
}

}  // namespace qb::test
