#include "database/write_transaction.h"

#include <string>

namespace qb {

Result<void> set_busy_wait(Database& db, std::chrono::milliseconds wait) {
  // The pragma answers the value it set, so it is a query.
  auto set = db.query_rows("PRAGMA busy_timeout = " + std::to_string(wait.count()), {});
  if (!set) return set.error();
  return {};
}

Result<WriteTransaction> WriteTransaction::begin(Database& db) {
  if (auto begun = db.execute_sql("BEGIN IMMEDIATE", {}); !begun) return begun.error();
  return WriteTransaction(&db);
}

Result<void> WriteTransaction::commit() {
  if (!db_) return Error("the transaction has ended");
  if (auto done = db_->execute_sql("COMMIT", {}); !done) return done.error();
  db_ = nullptr;
  return {};
}

WriteTransaction::~WriteTransaction() {
  // A failed COMMIT may already have ended the transaction; then the
  // rollback finds nothing to undo and its failure means nothing.
  if (db_) (void)db_->execute_sql("ROLLBACK", {});
}

}  // namespace qb
