#pragma once
// The application handle: what the framework hands to the setup hook, to
// commands that ask for it and to background tasks. Everything here is set
// before the first command is dispatched.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "state/window_control.h"
#include "util/console.h"
#include "util/product_identity.h"

namespace qb {

struct AppState;
struct Machine;

struct App {
  std::string identifier = QB_APP_IDENTIFIER;
  std::filesystem::path data_dir;
  // Folder of resources shipped with the program (a bundled models
  // folder): the executable's own folder unless set before setup; empty
  // when it cannot be found.
  std::filesystem::path resource_dir;
  // Installed by setup from the window host the program runs with.
  std::shared_ptr<WindowControl> windows;
  std::shared_ptr<Console> console = std::make_shared<Console>();
  // Registered by setup_app; null before it ran.
  std::shared_ptr<AppState> state;
};

using AppHandle = std::shared_ptr<App>;

}  // namespace qb
