#include "app/setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "ai/ai_engine.h"
#include "platform/sim/sim_machine.h"
#include "state/app_state.h"
#include "support/fake_system_info_reader.h"
#include "support/scratch_dir.h"

namespace qb {
namespace {

using test::ScratchDir;

SetupOptions quiet_options() {
  SetupOptions options;
  options.start_background = false;
  options.open_machine = [](const std::filesystem::path&) -> Result<std::shared_ptr<Machine>> {
    return std::make_shared<Machine>();
  };
  return options;
}

AppHandle new_app(const std::filesystem::path& data_dir) {
  auto app = std::make_shared<App>();
  app->data_dir = data_dir;
  return app;
}

TEST(Setup, FirstStartCreatesTheFolderAndASecondStartReusesIt) {
  ScratchDir dir;
  const auto data = dir.path() / "a" / "b" / "com.quillbright.desktop";
  for (int start = 0; start < 2; ++start) {
    auto app = new_app(data);
    ASSERT_TRUE(setup_app(app, quiet_options()).ok());
    ASSERT_TRUE(app->state);
    auto db = app->state->db->lock();
    auto version = (*db)->query_rows("PRAGMA user_version", {});
    EXPECT_EQ((*version)[0]["user_version"], 9);
    auto mode = (*db)->query_rows("PRAGMA journal_mode", {});
    EXPECT_EQ((*mode)[0]["journal_mode"], "wal");
    auto fk = (*db)->query_rows("PRAGMA foreign_keys", {});
    EXPECT_EQ((*fk)[0]["foreign_keys"], 1);
  }
  EXPECT_TRUE(std::filesystem::exists(data / "quillbright.db"));
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A database as a start leaves it, with one history row, closed (so that
// all of it is in the file itself), then damaged by `damage`.
void make_damaged_database(const std::filesystem::path& dir,
                           const std::function<void(const std::filesystem::path& file)>& damage) {
  {
    auto app = new_app(dir);
    ASSERT_TRUE(setup_app(app, quiet_options()).ok());
    auto db = app->state->db->lock();
    for (const char* tweak : {"game-mode", "game-dvr", "menu-show-delay"}) {
      ASSERT_TRUE((*db)->execute_sql("INSERT INTO optimisation_history (id, tweak_id, name, category, timestamp, "
                                     "success) VALUES (?1, ?1, 'n', 'c', 1, 1)",
                                     {std::string(tweak)})
                      .ok());
    }
  }
  damage(dir / "quillbright.db");
}

// Runs a batch on the file with a connection of its own, which writes the
// schema table as it likes.
void with_raw_connection(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// Rebuilds the history's index on tweak ids without the row of game-dvr,
// then declares it as a plain index again: the index now misses that row.
constexpr const char* kIndexMissingARow =
    "DROP INDEX idx_history_tweak;"
    "CREATE INDEX idx_history_tweak ON optimisation_history(tweak_id) WHERE tweak_id <> 'game-dvr';"
    "PRAGMA writable_schema = ON;"
    "UPDATE sqlite_master SET sql = 'CREATE INDEX idx_history_tweak ON optimisation_history(tweak_id)' "
    "WHERE name = 'idx_history_tweak';";

// A damaged database is refused before anything is written to it, named,
// with what SQLite found and how to go on; the file stays as it was. The
// command-line tool leaves the check out and meets the damage only where
// it reads.
TEST(Setup, ADatabaseThatFailsSqlitesCheckIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    const char* found;  // the start of what the report says SQLite found
  };
  const Case cases[] = {
      {"not a database",
       [](const std::filesystem::path& file) {
         std::ofstream(file, std::ios::trunc) << "this is not a database, just words and more words to fill a page";
       },
       "file is not a database"},
      // The quick check reads every page but compares no index with its
      // table: it passes this file.
      {"an index missing a row",
       [](const std::filesystem::path& file) {
         with_raw_connection(file, kIndexMissingARow);
       },
       "row 2 missing from index idx_history_tweak"},
      {"a zeroed page",
       [](const std::filesystem::path& file) {
         std::string bytes = file_bytes(file);
         const size_t page = 4096;
         ASSERT_GT(bytes.size(), 6 * page);
         std::fill(bytes.begin() + 5 * page, bytes.begin() + 6 * page, '\0');
         std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
       },
       ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    make_damaged_database(dir.path(), c.damage);
    const auto file = dir.path() / "quillbright.db";
    const std::string before = file_bytes(file);
    auto app = new_app(dir.path());
    auto done = setup_app(app, quiet_options());
    ASSERT_FALSE(done.ok()) << c.name;
    const std::string report = setup_failure_text(done.error_text());
    const std::string opening =
        "Failed to setup app: error encountered during setup hook: the database " + file.string() + " is damaged (";
    EXPECT_TRUE(report.starts_with(opening + c.found)) << c.name << ": " << report;
    EXPECT_TRUE(report.ends_with("). It was left as it is. Move it aside with the files beside it whose names "
                                 "begin with quillbright.db (rename them, or move them out of " +
                                 dir.path().string() +
                                 ") and start Quillbright again to begin a new database; what it held stays in "
                                 "the moved files."))
        << c.name << ": " << report;
    EXPECT_FALSE(app->state);
    EXPECT_EQ(file_bytes(file), before) << c.name;
  }
}

TEST(Setup, WithoutTheCheckAFileThatIsNotADatabaseFailsWhereItIsRead) {
  ScratchDir dir;
  std::ofstream(dir.path() / "quillbright.db") << "this is not a database, just words and more words to fill a page";
  auto app = new_app(dir.path());
  SetupOptions options = quiet_options();
  options.database_check = std::nullopt;
  auto done = setup_app(app, options);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(setup_failure_text(done.error_text()),
            "Failed to setup app: error encountered during setup hook: the database " +
                (dir.path() / "quillbright.db").string() + ": file is not a database");
  EXPECT_FALSE(app->state);
}

// The quick check alone passes an index that misses a row, which is why
// the start runs the full one.
TEST(Setup, TheQuickCheckAloneDoesNotCompareAnIndexWithItsTable) {
  ScratchDir dir;
  make_damaged_database(dir.path(), [](const std::filesystem::path& file) {
    with_raw_connection(file, kIndexMissingARow);
  });
  auto connection = open_connection(dir.path() / "quillbright.db");
  ASSERT_TRUE(connection.ok());
  EXPECT_EQ(database_faults(connection->get(), StructureCheck::Quick).value(), std::vector<std::string>{});
  const auto full = database_faults(connection->get(), StructureCheck::Full).value();
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full.front(), "row 2 missing from index idx_history_tweak");
}

// A simulated sensor whose label is not text used to pass the start and
// then fail inside get_system_info, after which every hardware command
// answered "poisoned lock".
TEST(Setup, ASimulatedMachineFileOfTheWrongShapeFailsWithTheFatalReport) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "simulated-windows");
  const auto file = dir.path() / "simulated-windows" / "machine.json";
  std::ofstream(file) << R"({"temperature_sensors":[{"label":["CPU"],"celsius":40}]})";
  auto app = new_app(dir.path());
  SetupOptions options = quiet_options();
  options.open_machine = open_simulated_machine;
  auto done = setup_app(app, options);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(setup_failure_text(done.error_text()),
            "Failed to setup app: error encountered during setup hook: the simulated machine state file " +
                file.string() + " holds a value of the wrong kind at temperature_sensors[0].label: expected text, "
                "found a list");
  EXPECT_FALSE(app->state);
}

TEST(Setup, DataFolderFollowsXdgThenHomeThenCurrentFolder) {
  const char* saved_xdg = getenv("XDG_DATA_HOME");
  const char* saved_home = getenv("HOME");
  const std::string xdg = saved_xdg ? saved_xdg : "", home = saved_home ? saved_home : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(resolve_data_dir("com.quillbright.desktop"), "/x/data/com.quillbright.desktop");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(resolve_data_dir("id"), "/home/u/.local/share/id");
  unsetenv("HOME");
  EXPECT_EQ(resolve_data_dir("id"), ".");
  if (saved_xdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  if (saved_home) setenv("HOME", home.c_str(), 1);
}

TEST(Setup, ResourceFolderIsTheProgramsOwnUnlessSetBefore) {
  ScratchDir dir;
  auto app = new_app(dir.path() / "data");
  ASSERT_TRUE(setup_app(app, quiet_options()).ok());
  // This test program is the running executable here.
  EXPECT_TRUE(std::filesystem::is_regular_file(app->resource_dir / "quillbright_tests")) << app->resource_dir;

  auto bundled = new_app(dir.path() / "data2");
  bundled->resource_dir = dir.path() / "resources";
  ASSERT_TRUE(setup_app(bundled, quiet_options()).ok());
  EXPECT_EQ(bundled->resource_dir, dir.path() / "resources");
}

TEST(Setup, TheAssistantAsksTheMachineHowMuchMemoryIsFree) {
  ScratchDir dir;
  auto sysinfo = std::make_shared<test::FakeSystemInfoReader>();
  SetupOptions options = quiet_options();
  options.open_machine = [sysinfo](const std::filesystem::path&) -> Result<std::shared_ptr<Machine>> {
    auto machine = std::make_shared<Machine>();
    machine->sysinfo = sysinfo;
    return machine;
  };
  auto app = new_app(dir.path());
  ASSERT_TRUE(setup_app(app, options).ok());
  auto& ai = *app->state->ai;
  ASSERT_TRUE(ai.available_memory);

  sysinfo->memory_figures = {uint64_t{16} << 30, uint64_t{5} << 30};
  const int refreshes = sysinfo->memory_refreshes;
  EXPECT_EQ(ai.available_memory(), uint64_t{5} << 30);
  EXPECT_EQ(sysinfo->memory_refreshes, refreshes + 1);  // read afresh, not the monitor's last figure
  sysinfo->memory_figures = {};  // unreadable
  EXPECT_EQ(ai.available_memory(), std::nullopt);
}

}  // namespace
}  // namespace qb
