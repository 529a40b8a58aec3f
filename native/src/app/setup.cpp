#include "app/setup.h"

#include <sqlite3.h>

#include <system_error>

#include "app/ai_init_task.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "database/migrations.h"
#include "platform/app_data_folder.h"
#include "platform/file_lock.h"
#include "platform/program_location.h"
#include "platform/system_error.h"
#include "state/app_state.h"
#include "tweaks/recorded_run.h"
#include "util/runtime.h"

namespace qb {

std::filesystem::path resolve_data_dir(const std::string& identifier) {
  const auto roaming = roaming_app_data_folder();
  if (!roaming) return ".";
  return *roaming / identifier;
}

std::filesystem::path resolve_resource_dir() { return running_program_folder().value_or(std::filesystem::path()); }

CommandRoad program_command_road(const AppHandle& app) { return make_command_road(app, command_table()); }

std::string setup_failure_text(const std::string& error) {
  return "Failed to setup app: error encountered during setup hook: " + error;
}

namespace {

// A database that fails SQLite's check is refused before anything writes
// to it, and the text says what to do, since the program cannot start on
// it. Its last state is not copied in from the write-ahead log on closing,
// so the file stays exactly as it was found.
Result<void> check_database(sqlite3* db, const std::filesystem::path& file, StructureCheck how) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  auto faults = database_faults(db, how);
  if (!faults) return Error("the database " + file.string() + ": " + faults.error_text());
  if (!faults->empty()) {
    // The write-ahead log beside it belongs to it: left behind, it would be
    // read into the new database.
    const std::string name = file.filename().string();
    return Error("the database " + file.string() + " is damaged (" + faults_text(*faults) +
                 "). It was left as it is. Move it aside with the files beside it whose names begin with " + name +
                 " (rename them, or move them out of " + file.parent_path().string() +
                 ") and start Quillbright again to begin a new database; what it held stays in the moved files.");
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

}  // namespace

Result<void> setup_app(const AppHandle& app, const SetupOptions& options) {
  if (app->data_dir.empty()) app->data_dir = resolve_data_dir(app->identifier);
  if (app->resource_dir.empty()) app->resource_dir = resolve_resource_dir();
  auto step = [&options](const char* what) {
    if (options.progress) options.progress(what);
  };

  step("creating the data folder");
  std::error_code ec;
  std::filesystem::create_directories(app->data_dir, ec);
  if (ec) return system_error(ec);

  const std::filesystem::path db_file = app->data_dir / "quillbright.db";
  // SQLite's text alone ("file is not a database") does not say which file
  // to look at.
  auto naming_file = [&db_file](const Error& e) { return Error("the database " + db_file.string() + ": " + e.text); };
  step("opening the database");
  auto connection = open_connection(db_file);
  if (!connection) return naming_file(connection.error());
  sqlite3* raw = connection->get();
  if (options.database_check) {
    step("checking the database");
    if (auto sound = check_database(raw, db_file, *options.database_check); !sound) return sound.error();
  }
  if (auto done = execute_batch(raw, "PRAGMA journal_mode = WAL;"); !done) return naming_file(done.error());
  if (auto done = execute_batch(raw, "PRAGMA foreign_keys = ON;"); !done) return naming_file(done.error());
  step("updating the database");
  if (auto done = run_migrations(raw); !done) return naming_file(done.error());
  // Every process on this folder locks the same file for its changes.
  auto change_file = open_file_lock(app->data_dir / kChangeLockFileName);
  if (!change_file) return change_file.error();

  step("opening the machine's settings");
  auto machine = options.open_machine(app->data_dir);
  if (!machine) return machine.error();

  auto state = std::make_shared<AppState>();
  state->machine = *machine;
  step("taking the first hardware readings");
  state->monitor = std::make_shared<PoisonMutex<HardwareMonitor>>(state->machine);
  step("preparing the assistant");
  state->ai = make_ai_engine(*app, *state->machine);
  state->db = std::make_shared<PoisonMutex<Database>>(std::move(*connection));
  state->changes = std::make_shared<ChangeLock>(std::move(*change_file));
  // A process that ended between a change and its history row left the
  // change pending: the registry says whether it was made. An entry of a
  // process still under way is its own to finish; it holds the lock.
  settle_left_pending_now(TweakWorkplace{*state->machine, *state->db, *app->console, *state->changes});
  app->windows = window_control_for(options.windows ? options.windows : make_headless_window_host());
  app->state = state;

  if (options.start_background) Runtime::instance().spawn([app] { ai_init_task(app); });
  return Result<void>();
}

Result<void> ProgramSetup::run(const std::shared_ptr<WindowHost>& windows) {
  SetupOptions options = options_;
  options.windows = windows ? windows : make_headless_window_host();
  options.progress = [this](const char* what) { running_ = what; };
  if (auto done = setup_app(app_, options); !done) return Error(setup_failure_text(done.error_text()));
  watch_ = std::make_unique<MainWindowWatch>(options.windows, kWatchdogDelay);
  return Result<void>();
}

}  // namespace qb
