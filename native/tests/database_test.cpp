#include "database/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "database/database_maintenance.h"
#include "database/migrations.h"
#include "tweaks/optimisation_history.h"
#include "support/sample_row.h"
#include "support/scratch_dir.h"

namespace qb {

namespace {

using test::ScratchDir;

int64_t user_version(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  sqlite3_step(s);
  const int64_t v = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return v;
}

SqliteConnection open_prepared(const std::filesystem::path& file) {
  auto c = open_connection(file);
  EXPECT_TRUE(c.ok());
  EXPECT_TRUE(execute_batch(c->get(), "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;").ok());
  return std::move(*c);
}

// Brings a file to exactly `version` by running the first migrations only.
void migrate_to(sqlite3* db, int64_t version) {
  for (const auto& m : migrations()) {
    if (m.version > version) break;
    ASSERT_TRUE(execute_batch(db, m.sql).ok());
    ASSERT_TRUE(execute_batch(db, "PRAGMA user_version = " + std::to_string(m.version)).ok());
  }
}

size_t count(Database& db, const std::string& table) {
  auto rows = db.query_rows("SELECT COUNT(*) AS n FROM " + quote_identifier(table), {});
  EXPECT_TRUE(rows.ok());
  return rows->at(0)["n"].get<size_t>();
}

TEST(Migrations, EveryStartingVersionEndsAtTheNewestWithTheSeedRowsOnce) {
  for (int64_t start = 0; start <= 8; ++start) {
    SCOPED_TRACE("from version " + std::to_string(start));
    ScratchDir dir;
    auto conn = open_prepared(dir.path() / "q.db");
    migrate_to(conn.get(), start);
    ASSERT_TRUE(run_migrations(conn.get()).ok());
    EXPECT_EQ(user_version(conn.get()), 9);
    // A second run changes nothing.
    ASSERT_TRUE(run_migrations(conn.get()).ok());
    Database db(std::move(conn));
    EXPECT_EQ(count(db, "tweak_categories"), 7u);
    EXPECT_EQ(count(db, "optimisation_profiles"), 3u);
    EXPECT_EQ(count(db, "ai_settings"), 8u);
    EXPECT_EQ(count(db, "optimisation_history_pending"), 0u);
    auto indexes = db.query_rows(
        "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%' ORDER BY name", {});
    ASSERT_TRUE(indexes.ok());
    EXPECT_EQ(indexes->size(), 10u);
  }
}

TEST(Migrations, NewerFileIsLeftAlone) {
  ScratchDir dir;
  auto conn = open_prepared(dir.path() / "q.db");
  ASSERT_TRUE(execute_batch(conn.get(), "PRAGMA user_version = 10").ok());
  ASSERT_TRUE(run_migrations(conn.get()).ok());
  EXPECT_EQ(user_version(conn.get()), 10);
  Database db(std::move(conn));
  EXPECT_TRUE(db.query_rows("SELECT * FROM sqlite_master WHERE type='table'", {})->empty());
}

TEST(Migrations, HistoryRowsSurviveTheRebuildAndNoLongerNeedATweakRow) {
  ScratchDir dir;
  auto conn = open_prepared(dir.path() / "q.db");
  migrate_to(conn.get(), 5);
  Database before(std::move(conn));
  // Under version 5 the reference refuses a catalogue id...
  auto refused = before.execute_sql(
      "INSERT INTO optimisation_history (id, tweak_id, name, category, success) VALUES (?1, ?2, ?3, ?4, ?5)",
      {std::string("h1"), std::string("game-mode"), std::string("Game Mode"), std::string("gaming"), true});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "FOREIGN KEY constraint failed");
  // ...while a row without a tweak id is stored and must be kept.
  ASSERT_TRUE(before
                  .execute_sql("INSERT INTO optimisation_history (id, name, category, previous_value, success, "
                               "rolled_back) VALUES ('h0', 'Old', 'gaming', 'NotSet', 1, 0)",
                               {})
                  .ok());

  ScratchDir dir2;
  auto reopened = open_prepared(dir.path() / "q.db");
  ASSERT_TRUE(run_migrations(reopened.get()).ok());
  Database after(std::move(reopened));
  auto rows = after.query_rows("SELECT id, previous_value, success, rolled_back, timestamp FROM optimisation_history", {});
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0]["previous_value"], "NotSet");
  EXPECT_TRUE((*rows)[0]["timestamp"].is_number_integer());
  auto stored = after.execute_sql(
      "INSERT INTO optimisation_history (id, tweak_id, name, category, success) VALUES ('h1', 'game-mode', 'Game "
      "Mode', 'gaming', 1)",
      {});
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(*stored, 1u);
  auto defaults = after.query_rows("SELECT rolled_back FROM optimisation_history WHERE id = 'h1'", {});
  EXPECT_EQ((*defaults)[0]["rolled_back"], 0);
  auto indexes = after.query_rows(
      "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='optimisation_history' AND name LIKE 'idx_%'",
      {});
  EXPECT_EQ(indexes->size(), 3u);
}

// A file written before rollbacks named the row they undid keeps every row,
// read with no link; rows written after carry theirs.
TEST(Migrations, HistoryFromBeforeTheRollbackLinkIsReadWithoutOne) {
  ScratchDir dir;
  auto conn = open_prepared(dir.path() / "q.db");
  migrate_to(conn.get(), 7);
  ASSERT_TRUE(execute_batch(conn.get(),
                            "INSERT INTO optimisation_history (id, tweak_id, name, category, previous_value, new_value, "
                            "timestamp, success, rolled_back, rolled_back_at) VALUES "
                            "('a1', 'menu-show-delay', 'Menu', 'windows_performance', '400', '0', 10, 1, 0, NULL), "
                            "('r1', 'menu-show-delay', 'Menu', 'windows_performance', '0', '400', 20, 1, 1, 20)")
                  .ok());
  ASSERT_TRUE(run_migrations(conn.get()).ok());
  Database db(std::move(conn));
  auto rows = newest_history_rows(db);
  ASSERT_TRUE(rows.ok()) << rows.error_text();
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].id, "r1");
  EXPECT_EQ((*rows)[0].rolled_back, 1);
  EXPECT_FALSE((*rows)[0].undoes_id.has_value());
  EXPECT_FALSE((*rows)[1].undoes_id.has_value());
  TweakDefinition menu;
  menu.id = "menu-show-delay";
  menu.name = "Menu";
  menu.category_id = "windows_performance";
  ASSERT_TRUE(insert_history_row(db, menu, TweakOutcome{"0", "400", "", true},
                                 HistoryRow{"r2", 30, HistoryKind::RolledBack, "a1"})
                  .ok());
  rows = newest_history_rows(db);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ((*rows)[0].undoes_id, std::optional<std::string>("a1"));
}

TEST(Migrations, OtherReferencesAndChecksStillHold) {
  ScratchDir dir;
  auto conn = open_prepared(dir.path() / "q.db");
  ASSERT_TRUE(run_migrations(conn.get()).ok());
  Database db(std::move(conn));
  const char* refused[] = {
      "INSERT INTO ai_messages (id, conversation_id, role, content) VALUES ('m', 'none', 'user', 'x')",
      "INSERT INTO profile_tweaks (profile_id, tweak_id, target_value) VALUES ('gaming', 'none', '1')",
      "INSERT INTO ai_conversations (id) VALUES ('c'); ",
  };
  EXPECT_EQ(db.execute_sql(refused[0], {}).error_text(), "FOREIGN KEY constraint failed");
  EXPECT_EQ(db.execute_sql(refused[1], {}).error_text(), "FOREIGN KEY constraint failed");
  ASSERT_TRUE(db.execute_sql(refused[2], {}).ok());
  EXPECT_FALSE(
      db.execute_sql("INSERT INTO ai_messages (id, conversation_id, role, content) VALUES ('m', 'c', 'bot', 'x')", {})
          .ok());
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = open_connection(dir_.path() / "q.db");
    ASSERT_TRUE(conn.ok());
    db_ = std::make_unique<Database>(std::move(*conn));
  }
  ScratchDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(DatabaseTest, RowValuesFollowTheStorageClass) {
  auto rows = db_->query_rows(
      "SELECT NULL AS z, 42 AS i, -7 AS n, 2.5 AS r, 9e999 AS inf, -9e999 AS ninf, 'héllo' AS t, "
      "X'61FF62' AS b, 1 AS dup, 2 AS dup",
      {});
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  const json& row = (*rows)[0];
  EXPECT_TRUE(row.at("z").is_null());
  EXPECT_EQ(row.at("i"), 42);
  EXPECT_EQ(row.at("n"), -7);
  EXPECT_EQ(row.at("r"), 2.5);
  EXPECT_TRUE(row.at("inf").is_null());
  EXPECT_TRUE(row.at("ninf").is_null());
  EXPECT_EQ(row.at("t"), "héllo");
  EXPECT_EQ(row.at("b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(row.at("dup"), 2);  // the later column wins
  EXPECT_EQ(to_json_text(row).substr(0, 7), "{\"b\":\"a");  // keys ascending
}

TEST_F(DatabaseTest, NanIsNullAndInvalidTextFailsWithoutBreakingTheConnection) {
  ASSERT_TRUE(db_->execute_sql("CREATE TABLE t (v)", {}).ok());
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() / "q.db").string().c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, "INSERT INTO t VALUES (?1)", -1, &s, nullptr);
  sqlite3_bind_double(s, 1, std::numeric_limits<double>::quiet_NaN());
  sqlite3_step(s);
  sqlite3_finalize(s);
  sqlite3_close(raw);
  auto nan_rows = db_->query_rows("SELECT v FROM t", {});
  ASSERT_TRUE(nan_rows.ok());
  EXPECT_TRUE((*nan_rows)[0]["v"].is_null());

  auto bad = db_->query_rows("SELECT CAST(X'FF' AS TEXT) AS v", {});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_text(), "invalid UTF-8");
  EXPECT_TRUE(db_->query_rows("SELECT 1", {}).ok());
}

// Records read straight from the columns are the records read from the
// rows query_rows gives, whatever the storage class of each column.
TEST_F(DatabaseTest, RecordsFromColumnsAreTheRecordsFromRows) {
  const char* selects[] = {
      "SELECT 'a' AS name, 2 AS count, 'n' AS note, NULL AS raw",
      "SELECT 7 AS name, 'x' AS count, NULL AS note, 2.5 AS raw",
      "SELECT 2.5 AS name, 3.9 AS count, 9e999 AS note, X'61FF' AS raw",
      "SELECT NULL AS name, -9e999 AS count, 12 AS note, 'héllo' AS raw",
      "SELECT X'62FF' AS name, 1 AS count, 2 AS count",
      "SELECT 1 AS other",
  };
  for (const char* sql : selects) {
    auto rows = db_->query_rows(sql, {});
    auto records = db_->query_records<SampleRow>(sql, {});
    ASSERT_TRUE(rows.ok() && records.ok()) << sql;
    ASSERT_EQ(records->size(), 1u) << sql;
    EXPECT_EQ(record_text(records->front()), record_text(read_record<SampleRow>(rows->front()))) << sql;
  }
  auto bad = db_->query_records<SampleRow>("SELECT CAST(X'FF' AS TEXT) AS name", {});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_text(), "invalid UTF-8");
}

TEST_F(DatabaseTest, ExecuteCountsChangesAndRefusesRows) {
  ASSERT_TRUE(db_->execute_sql("CREATE TABLE t (id TEXT, n INTEGER, flag BOOLEAN)", {}).ok());
  EXPECT_EQ(*db_->execute_sql("DELETE FROM t", {}), 0u);
  ASSERT_TRUE(db_->execute_sql("INSERT INTO t VALUES (?1, ?2, ?3)", {std::string("a"), int64_t{5}, true}).ok());
  auto rows = db_->query_rows("SELECT * FROM t WHERE id = ?1", {std::string("a")});
  EXPECT_EQ((*rows)[0]["flag"], 1);
  EXPECT_EQ((*rows)[0]["n"], 5);
  EXPECT_EQ(*db_->execute_sql("DELETE FROM t WHERE id = ?1", {std::string("zzz")}), 0u);
  EXPECT_EQ(db_->execute_sql("SELECT * FROM t", {}).error_text(),
            "Execute returned results - did you mean to call query?");
  EXPECT_FALSE(db_->execute_sql("INSERT INTO t VALUES (?1)", {}).ok());
  EXPECT_EQ(db_->query_rows("SELECT * FROM missing", {}).error_text(), "no such table: missing");
  EXPECT_TRUE(db_->query_rows("SELECT * FROM t WHERE id = ?1", {std::string("none")})->empty());
}

TEST_F(DatabaseTest, ExportListsEveryTableAndQuotesOddNames) {
  ASSERT_TRUE(db_->execute_sql("CREATE TABLE \"we\"\"ird; DROP\" (v)", {}).ok());
  ASSERT_TRUE(db_->execute_sql("INSERT INTO \"we\"\"ird; DROP\" VALUES (1)", {}).ok());
  ASSERT_TRUE(db_->execute_sql("CREATE TABLE plain (id INTEGER PRIMARY KEY AUTOINCREMENT)", {}).ok());
  ASSERT_TRUE(db_->execute_sql("CREATE TABLE notes_fts_data (v)", {}).ok());
  auto exported = export_database(*db_);
  ASSERT_TRUE(exported.ok()) << exported.error_text();
  EXPECT_EQ(exported->size(), 2u);
  EXPECT_EQ(record_json(*exported), ordered_json::parse(R"({"plain":[],"we\"ird; DROP":[{"v":1}]})"));
  EXPECT_EQ(quote_identifier("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace qb
