#include "database/database_maintenance.h"

namespace qb {

std::string quote_identifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

Result<DatabaseExport> export_database(Database& db) {
  auto tables = db.query_rows(
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE "
      "'%_fts%' ORDER BY name",
      {});
  if (!tables) return tables.error();
  DatabaseExport out;
  for (const auto& row : *tables) {
    auto name = row.find("name");
    if (name == row.end() || !name->is_string()) continue;
    const std::string table = name->get<std::string>();
    // Table names come from the file, which may have been edited: they are
    // quoted, never pasted into the statement.
    auto rows = db.query_rows("SELECT * FROM " + quote_identifier(table), {});
    if (!rows) return rows.error();
    std::vector<AnyObject>& kept = out[table];
    for (json& row : *rows) kept.push_back(AnyObject{std::move(row)});
  }
  return out;
}

}  // namespace qb
