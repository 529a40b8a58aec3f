#pragma once
// The newest history rows as the command writes them, for tests that read
// them by key.
#include <vector>

#include "tweaks/optimisation_history.h"

namespace qb::test {

inline Result<std::vector<json>> history_rows_json(Database& db) {
  auto rows = newest_history_rows(db);
  if (!rows) return rows.error();
  std::vector<json> out;
  for (const HistoryRecord& row : *rows) out.push_back(json(record_json(row)));
  return out;
}

}  // namespace qb::test
