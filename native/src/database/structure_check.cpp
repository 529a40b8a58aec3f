#include "database/structure_check.h"

#include <sqlite3.h>

namespace qb {
namespace {

// Errors that say the file itself is damaged, as opposed to held or
// unreadable for the moment.
bool is_damage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

Result<std::vector<std::string>> database_faults(sqlite3* db, StructureCheck how) {
  // At most this many lines: the first ones say enough, and a badly damaged
  // file would otherwise give thousands.
  const char* sql = how == StructureCheck::Full ? "PRAGMA integrity_check(20)" : "PRAGMA quick_check(20)";
  sqlite3_stmt* stmt = nullptr;
  std::vector<std::string> faults;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) break;
    const auto* text = sqlite3_column_text(stmt, 0);
    const std::string line = text ? reinterpret_cast<const char*>(text) : "";
    if (line != "ok") faults.push_back(line);
  }
  const int code = sqlite3_extended_errcode(db);
  const std::string message = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  if (rc == SQLITE_DONE) return faults;
  if (is_damage(code)) return std::vector<std::string>{message};
  return Error(message);
}

std::string faults_text(const std::vector<std::string>& faults) {
  constexpr size_t kShown = 3;
  std::string text;
  for (size_t i = 0; i < faults.size() && i < kShown; ++i) {
    if (i > 0) text += "; ";
    // integrity_check breaks some of its findings over lines.
    for (char c : faults[i]) text += c == '\n' ? ' ' : c;
  }
  if (faults.size() > kShown) text += "; and " + std::to_string(faults.size() - kShown) + " more";
  return text;
}

}  // namespace qb
