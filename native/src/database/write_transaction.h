#pragma once
// The database's write lock held from the start of a piece of work, so that
// what the work does can be recorded for certain: no other connection (a
// second copy of the program, a database tool) can take the lock in
// between.
#include <chrono>
#include <utility>

#include "database/database.h"
#include "util/result.h"

namespace qb {

// How long a statement waits for another connection's lock before it fails
// with "database is locked" (5000 ms from open_connection).
Result<void> set_busy_wait(Database& db, std::chrono::milliseconds wait);

// BEGIN IMMEDIATE, waiting as long as the busy wait allows. Statements run
// through the Database as usual; whoever holds the Database (its
// PoisonMutex) for the transaction's lifetime keeps other tasks out of it.
// Rolled back when destroyed uncommitted.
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
