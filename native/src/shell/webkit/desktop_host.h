#pragma once
// The program on a desktop: the windows of the context on WebKitGTK, the
// shown one first, the program's setup once it has drawn, and the window
// event loop until the last window closes or the process is asked to end.
#include <cstdlib>

#include "shell/app_context.h"
#include "shell/setup_step.h"
#include "state/app.h"
#include "state/invocation.h"

namespace qb {

// True when a display server is there to show windows on.
inline bool display_present() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The process's exit code. The pages' invokes go to `commands` once `setup`
// has run (start_sequence.h). With QB_TRACE_WINDOWS=1 in the environment each
// window's life (shown, hidden, closed, page loaded, refusals) is printed on
// standard output.
// REQUIRES: app->data_dir is set.
int run_desktop(const AppHandle& app, const AppContext& context, const CommandRoad& commands, const SetupStep& setup);

}  // namespace qb
