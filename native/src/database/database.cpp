#include "database/database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

#include "util/unicode_text.h"

namespace qb {

namespace {

// The kinds callers decide on: a unique key met (the caller can then say
// which name was taken) and a database another connection holds.
ErrorKind sqlite_error_kind(int extended_code) {
  if (extended_code == SQLITE_CONSTRAINT_UNIQUE || extended_code == SQLITE_CONSTRAINT_PRIMARYKEY) {
    return ErrorKind::AlreadyExists;
  }
  const int primary = extended_code & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return ErrorKind::Busy;
  return ErrorKind::Other;
}

Error sqlite_error(sqlite3* db) { return Error(sqlite3_errmsg(db), sqlite_error_kind(sqlite3_extended_errcode(db))); }

struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

bool is_valid_utf8(const unsigned char* p, size_t n) {
  return qb::is_valid_utf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

Result<Statement> prepare_and_bind(sqlite3* db, const std::string& sql, const SqlParams& params) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    return sqlite_error(db);
  }
  if (!raw) return Error("not an SQL statement");
  Statement stmt(raw);
  const int expected = sqlite3_bind_parameter_count(raw);
  if (expected != static_cast<int>(params.size())) {
    return Error("Wrong number of parameters passed to query. Got " + std::to_string(params.size()) +
                 ", needed " + std::to_string(expected));
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    int rc = SQLITE_OK;
    if (auto* text = std::get_if<std::string>(&params[i])) {
      rc = sqlite3_bind_text(raw, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else if (auto* number = std::get_if<int64_t>(&params[i])) {
      rc = sqlite3_bind_int64(raw, index, *number);
    } else {
      rc = sqlite3_bind_int64(raw, index, std::get<bool>(params[i]) ? 1 : 0);
    }
    if (rc != SQLITE_OK) return sqlite_error(db);
  }
  return stmt;
}

}  // namespace

void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Result<SqliteConnection> open_connection(const std::filesystem::path& file) {
  // SQLite takes UTF-8 file names on every system; on Windows the path's
  // own form is UTF-16.
  const std::u8string utf8 = file.u8string();
  const std::string name(utf8.begin(), utf8.end());
  if (name.find('\0') != std::string::npos) return Error("path contains a NUL character");
  if (!is_valid_utf8(name)) return Error("path is not valid UTF-8");
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  SqliteConnection connection(raw);
  if (rc != SQLITE_OK) {
    return Error(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, 5000);
  return connection;
}

Result<void> execute_batch(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return Error(text);
  }
  return Result<void>();
}

Database::Database(SqliteConnection connection) : connection_(std::move(connection)) {}

Result<std::vector<json>> Database::query_rows(const std::string& sql, const SqlParams& params) {
  std::vector<json> rows;
  auto done = each_row(sql, params, [&rows](const std::vector<std::string>& names, const std::vector<json>& row) {
    json object = json::object();
    for (size_t c = 0; c < names.size(); ++c) object[names[c]] = row[c];
    rows.push_back(std::move(object));
  });
  if (!done) return done.error();
  return rows;
}

Result<void> Database::each_row(const std::string& sql, const SqlParams& params, const RowVisit& visit) {
  std::lock_guard lock(mutex_);
  sqlite3* db = connection_.get();
  auto prepared = prepare_and_bind(db, sql, params);
  if (!prepared) return prepared.error();
  sqlite3_stmt* stmt = prepared->get();

  const int columns = sqlite3_column_count(stmt);
  std::vector<std::string> names;
  names.reserve(columns);
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    if (!name) return Error("out of memory");
    if (!is_valid_utf8(reinterpret_cast<const unsigned char*>(name), std::strlen(name))) {
      return Error("Invalid UTF-8 sequence in column name");
    }
    names.emplace_back(name);
  }

  std::vector<json> row(static_cast<size_t>(columns));
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return sqlite_error(db);
    for (int c = 0; c < columns; ++c) {
      json& value = row[static_cast<size_t>(c)];
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
          value = nullptr;
          break;
        case SQLITE_INTEGER:
          value = static_cast<int64_t>(sqlite3_column_int64(stmt, c));
          break;
        case SQLITE_FLOAT: {
          const double d = sqlite3_column_double(stmt, c);
          value = std::isfinite(d) ? json(d) : json(nullptr);
          break;
        }
        case SQLITE_TEXT: {
          const auto* p = sqlite3_column_text(stmt, c);
          const size_t n = static_cast<size_t>(sqlite3_column_bytes(stmt, c));
          if (!is_valid_utf8(p, n)) return Error("invalid UTF-8");
          value = std::string(reinterpret_cast<const char*>(p), n);
          break;
        }
        default: {
          const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, c));
          const size_t n = static_cast<size_t>(sqlite3_column_bytes(stmt, c));
          value = utf8_lossy(std::string_view(p ? p : "", p ? n : 0));
          break;
        }
      }
    }
    visit(names, row);
  }
  return Result<void>();
}

Result<uint64_t> Database::execute_sql(const std::string& sql, const SqlParams& params) {
  std::lock_guard lock(mutex_);
  sqlite3* db = connection_.get();
  auto prepared = prepare_and_bind(db, sql, params);
  if (!prepared) return prepared.error();
  const int rc = sqlite3_step(prepared->get());
  if (rc == SQLITE_ROW) {
    sqlite3_reset(prepared->get());
    return Error("Execute returned results - did you mean to call query?");
  }
  if (rc != SQLITE_DONE) return sqlite_error(db);
  return static_cast<uint64_t>(sqlite3_changes64(db));
}

}  // namespace qb
