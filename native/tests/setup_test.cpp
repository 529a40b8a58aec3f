#include "app/setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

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
    EXPECT_EQ((*version)[0]["user_version"], 8);
    auto mode = (*db)->query_rows("PRAGMA journal_mode", {});
    EXPECT_EQ((*mode)[0]["journal_mode"], "wal");
    auto fk = (*db)->query_rows("PRAGMA foreign_keys", {});
    EXPECT_EQ((*fk)[0]["foreign_keys"], 1);
  }
  EXPECT_TRUE(std::filesystem::exists(data / "quillbright.db"));
}

TEST(Setup, FileThatIsNotADatabaseFailsWithTheFatalReport) {
  ScratchDir dir;
  std::ofstream(dir.path() / "quillbright.db") << "this is not a database, just words and more words to fill a page";
  auto app = new_app(dir.path());
  auto done = setup_app(app, quiet_options());
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(setup_failure_text(done.error_text()),
            "Failed to setup app: error encountered during setup hook: the database " +
                (dir.path() / "quillbright.db").string() + ": file is not a database");
  EXPECT_FALSE(app->state);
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
