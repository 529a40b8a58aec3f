#pragma once
// The program's one SQLite connection. Statements are always fixed texts
// with numbered parameters (?1, ?2, ...) bound in order.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "util/json_record.h"
#include "util/json_text.h"
#include "util/result.h"

struct sqlite3;

namespace qb {

// A bound parameter: text, 64-bit integer or boolean (stored as 1 and 0).
using SqlValue = std::variant<std::string, int64_t, bool>;
using SqlParams = std::vector<SqlValue>;

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens (creating when missing) with the settings the program relies on:
// read-write, URI names, no per-connection mutex (the Database serialises
// every use), extended result codes, busy timeout 5000 ms. A path that is
// not UTF-8 or that holds a NUL fails.
Result<SqliteConnection> open_connection(const std::filesystem::path& file);

// Runs a batch of statements; stops at the first that fails.
Result<void> execute_batch(sqlite3* db, const std::string& sql);

class Database {
 public:
  explicit Database(SqliteConnection connection);

  // Each row as an object keyed by column name (a later column of the same
  // name wins): NULL as null, integers and finite reals as numbers, other
  // reals as null, text as text, blobs as lossy UTF-8 text. Text that is not
  // UTF-8 fails the call with "invalid UTF-8".
  Result<std::vector<json>> query_rows(const std::string& sql, const SqlParams& params);

  // Each row read as the record T declares (read_record), a field from the
  // column of its name with the value query_rows would give it, without an
  // object built per row. Room for `rows_expected` records is made first
  // (a statement with a LIMIT knows it), so a page of rows is not moved
  // from block to larger block as it grows.
  template <class T>
  Result<std::vector<T>> query_records(const std::string& sql, const SqlParams& params, size_t rows_expected = 0) {
    std::vector<T> records;
    records.reserve(rows_expected);
    // The column of each field, in the order the declaration visits them,
    // found by name on the first row (the last column of a name, as in
    // query_rows) and kept for the rest; -1 for a field no column holds.
    std::vector<ptrdiff_t> columns;
    auto done = each_row(sql, params, [&](const std::vector<std::string>& names, const std::vector<json>& row) {
      size_t field = 0;
      records.push_back(read_record_by<T>([&](const char* key) -> const json* {
        if (field == columns.size()) {
          ptrdiff_t c = static_cast<ptrdiff_t>(names.size()) - 1;
          while (c >= 0 && names[static_cast<size_t>(c)] != key) --c;
          columns.push_back(c);
        }
        const ptrdiff_t c = columns[field++];
        return c < 0 ? nullptr : &row[static_cast<size_t>(c)];
      }));
    });
    if (!done) return done.error();
    return records;
  }

  // Number of rows changed. A statement that yields a row is an error.
  Result<uint64_t> execute_sql(const std::string& sql, const SqlParams& params);

 private:
  // Steps the statement and hands each row's values, as query_rows reads
  // them, to `row` beside the column names; the same vectors are reused
  // from row to row.
  using RowVisit = std::function<void(const std::vector<std::string>& names, const std::vector<json>& row)>;
  Result<void> each_row(const std::string& sql, const SqlParams& params, const RowVisit& row);

  std::mutex mutex_;
  SqliteConnection connection_;
};

}  // namespace qb
