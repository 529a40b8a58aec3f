#pragma once
// The program's one SQLite connection. Statements are always fixed texts
// with numbered parameters (?1, ?2, ...) bound in order.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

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

  // Number of rows changed. A statement that yields a row is an error.
  Result<uint64_t> execute_sql(const std::string& sql, const SqlParams& params);

  // How long a statement waits for another connection's lock before it
  // fails with "database is locked" (5000 ms from open_connection).
  void set_busy_wait(std::chrono::milliseconds wait);

 private:
  friend class WriteTransaction;
  std::mutex mutex_;
  SqliteConnection connection_;
};

// The database's write lock held from the start (BEGIN IMMEDIATE, waiting
// as long as the busy wait allows), so that work done while it is held can
// be recorded for certain: no other connection can take the lock in
// between. Statements run through the Database as usual; whoever holds the
// Database (its PoisonMutex) for the transaction's lifetime keeps other
// tasks out of it. Rolled back when destroyed uncommitted.
class WriteTransaction {
 public:
  // Fails with SQLite's text (for example "database is locked") when the
  // lock cannot be had.
  static Result<WriteTransaction> begin(Database& db);

  WriteTransaction(WriteTransaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  WriteTransaction& operator=(WriteTransaction&&) = delete;
  ~WriteTransaction();

  Result<void> commit();

 private:
  explicit WriteTransaction(Database* db) : db_(db) {}
  Database* db_;
};

}  // namespace qb
