#pragma once
// The program on Windows: both windows of the context on WebView2, the
// program's setup, then the message loop until the last window closes or
// the process is asked to end.
#include <functional>
#include <optional>
#include <string>

#include "shell/app_context.h"
#include "shell/setup_step.h"
#include "state/app.h"
#include "state/invocation.h"

namespace qb {

// The exit code when the windows cannot be shown: no runtime, no loader, or
// an engine that fails to start.
inline constexpr int kRuntimeMissingExitCode = 3;
// The exit code when the engine failed once the windows were up: a view
// that could not be made, or the engine's browser process gone.
inline constexpr int kEngineFailedExitCode = 4;
// The exit code of a later start that found the running copy not answering.
inline constexpr int kOtherCopyNotAnsweringExitCode = 1;

struct WindowsDesktopOptions {
  // Fatal reports go to standard error only, never into a message box (for
  // tests and scripted runs).
  bool no_dialogs = false;
  // Each window's life on standard output (QB_TRACE_WINDOWS=1).
  bool trace = false;
  // What the setup is doing, for a user asked whether to wait for it.
  std::function<std::string()> setup_running;
};

// True when the environment asks for no message boxes (QB_NO_DIALOGS=1).
bool dialogs_switched_off_by_environment();

// True when QB_TRACE_WINDOWS=1.
bool tracing_windows_requested();

// Lets a program started from a console write to it: a GUI program gets no
// console of its own, and handles a parent passed (pipes, files) are kept.
void attach_parent_console();

// When another copy of the program runs in this session: brings it forward,
// or tells the user (on standard error, and in a box unless `dialogs` is
// false) that it does not answer, and answers the exit code this start ends
// with. None when this start is the session's first copy.
std::optional<int> defer_to_running_copy(const std::string& identifier, bool dialogs);

// The process's exit code. The pages' invokes go to `commands` once `setup`
// has run (start_sequence.h). REQUIRES: app->data_dir is set.
int run_windows_desktop(const AppHandle& app, const AppContext& context, const CommandRoad& commands,
                        const SetupStep& setup, const WindowsDesktopOptions& desktop);

}  // namespace qb
