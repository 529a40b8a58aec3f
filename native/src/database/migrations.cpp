#include "database/migrations.h"

#include <sqlite3.h>

#include <string>

#include "database/database.h"
#include "database/migrations_sql.h"

namespace qb {

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> table = {
      {1, migrations_sql::kVersion1},
      {2, migrations_sql::kVersion2},
      {3, migrations_sql::kVersion3},
      {4, migrations_sql::kVersion4},
      {5, migrations_sql::kVersion5},
      {6, migrations_sql::kVersion6, true},
      {7, migrations_sql::kVersion7, true},
      {8, migrations_sql::kVersion8, true},
      {9, migrations_sql::kVersion9, true},
  };
  return table;
}

namespace {

Result<int64_t> read_user_version(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) != SQLITE_OK) {
    return Error(sqlite3_errmsg(db));
  }
  int64_t version = 0;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) version = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW) return Error(sqlite3_errmsg(db));
  return version;
}

std::string set_version_sql(int64_t version) { return "PRAGMA user_version = " + std::to_string(version); }

}  // namespace

Result<void> run_migrations(sqlite3* db) {
  auto stored = read_user_version(db);
  if (!stored) return stored.error();
  for (const auto& m : migrations()) {
    if (m.version <= *stored) continue;
    if (m.in_transaction) {
      const std::string batch =
          std::string("BEGIN;\n") + m.sql + ";\n" + set_version_sql(m.version) + ";\nCOMMIT;";
      if (auto done = execute_batch(db, batch); !done) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return done;
      }
      continue;
    }
    if (auto done = execute_batch(db, m.sql); !done) return done;
    if (auto done = execute_batch(db, set_version_sql(m.version)); !done) return done;
  }
  return Result<void>();
}

}  // namespace qb
