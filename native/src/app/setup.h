#pragma once
// The program's own start-up: data folder, database, shared state, the
// window control the commands use and the two background activities.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "database/structure_check.h"
#include "shell/setup_step.h"
#include "shell/window_handover.h"
#include "shell/window_host.h"
#include "state/app.h"
#include "state/invocation.h"
#include "util/result.h"

namespace qb {

struct Machine;

using MachineOpener = std::function<Result<std::shared_ptr<Machine>>(const std::filesystem::path& data_dir)>;

struct SetupOptions {
  // How the platform the program works on is opened inside the data folder.
  MachineOpener open_machine;
  // The assistant's start-up task; tools that run one command leave it out.
  bool start_background = true;
  // SQLite's check of the database before anything is written to it; a
  // file that fails it stops the start and stays as it is. Full by default:
  // the quick check passes an index that misses rows. None: a tool that
  // runs one command and must start at once.
  std::optional<StructureCheck> database_check = StructureCheck::Full;
  // The windows the program shows; null: the headless host.
  std::shared_ptr<WindowHost> windows;
  // Told each step as it begins, in words for the user ("opening the
  // database"); may be empty.
  std::function<void(const char*)> progress;
};

// The roaming application-data folder joined with the identifier, or "."
// when it cannot be resolved. On Linux the roaming folder is
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path resolve_data_dir(const std::string& identifier);

// The folder of the running executable, where files shipped with the
// program lie; empty when it cannot be found.
std::filesystem::path resolve_resource_dir();

// Fills app.state and app.windows. The first failing step's display text
// is the error.
Result<void> setup_app(const AppHandle& app, const SetupOptions& options);

// The one road to the command table, over the program's one dispatcher:
// whichever host runs hands its pages' invokes to it.
CommandRoad program_command_road(const AppHandle& app);

// The fatal report of a failed setup.
std::string setup_failure_text(const std::string& error);

// The name of the file in the data folder whose lock every process there
// takes for a recorded change (tweaks/change_lock.h).
inline constexpr const char* kChangeLockFileName = "changes.lock";

// The program's setup as the entry point hands it to a host: setup_app on
// the host's windows, then the main-window watchdog over them for as long as
// this object lives. The entry point keeps it until the host has returned,
// so the watch ends before the program does.
class ProgramSetup {
 public:
  ProgramSetup(AppHandle app, SetupOptions options) : app_(std::move(app)), options_(std::move(options)) {}

  // Its error is the fatal report.
  Result<void> run(const std::shared_ptr<WindowHost>& windows);
  SetupStep step() {
    return [this](const std::shared_ptr<WindowHost>& windows) { return run(windows); };
  }
  // The step the setup is on, for a user who waits for it; empty before it
  // starts. Any thread.
  std::string running() const { return running_.load(); }

 private:
  AppHandle app_;
  SetupOptions options_;
  std::atomic<const char*> running_{""};
  // Declared last: ended first, while what it checks is still there.
  std::unique_ptr<MainWindowWatch> watch_;
};

}  // namespace qb
