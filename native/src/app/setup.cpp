#include "app/setup.h"

#include <sqlite3.h>

#include <system_error>

#include "app/ai_init_task.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "database/migrations.h"
#include "platform/app_data_folder.h"
#include "platform/program_location.h"
#include "platform/system_error.h"
#include "state/app_state.h"
#include "tweaks/history_journal.h"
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

// A process that ended between a change and its history row left the
// change pending: the registry says whether it was made. Until this works,
// the entries wait for the next start; the program runs meanwhile.
void settle_changes_left_pending(AppState& state, Console& console) {
  // Tests may build a machine without a registry; it has nothing to settle.
  if (!state.machine->registry) return;
  auto db = state.db->lock();
  if (!db) return;
  auto settled = settle_pending_changes(**db, *state.machine->registry);
  if (!settled) console.err("Failed to settle pending history: " + settled.error_text());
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
  if (auto done = execute_batch(raw, "PRAGMA journal_mode = WAL;"); !done) return naming_file(done.error());
  if (auto done = execute_batch(raw, "PRAGMA foreign_keys = ON;"); !done) return naming_file(done.error());
  step("updating the database");
  if (auto done = run_migrations(raw); !done) return naming_file(done.error());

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
  settle_changes_left_pending(*state, *app->console);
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
