#pragma once
// The program's own start-up: data folder, database, shared state and the
// two background activities.
#include <filesystem>
#include <functional>
#include <memory>

#include "state/app.h"
#include "util/result.h"

namespace qb {

struct Machine;

using MachineOpener = std::function<Result<std::shared_ptr<Machine>>(const std::filesystem::path& data_dir)>;

struct SetupOptions {
  // How the platform the program works on is opened inside the data folder.
  MachineOpener open_machine;
  // The assistant's start-up task and the main-window watchdog; tools that
  // run one command leave them out.
  bool start_background = true;
};

// The roaming application-data folder joined with the identifier, or "."
// when it cannot be resolved. On Linux the roaming folder is
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path resolve_data_dir(const std::string& identifier);

// The folder of the running executable, where files shipped with the
// program lie; empty when it cannot be found.
std::filesystem::path resolve_resource_dir();

// Fills app.state. The first failing step's display text is the error.
Result<void> setup_app(const AppHandle& app, const SetupOptions& options);

// The fatal report of a failed setup.
std::string setup_failure_text(const std::string& error);

}  // namespace qb
