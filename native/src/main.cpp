// Program entry and the wiring: builds the application, chooses the host
// that shows it and hands that host the program's setup.
#include <cstdio>
#include <memory>
#include <thread>

#include "app/setup.h"
#include "platform/default_machine.h"
#include "platform/end_request.h"
#include "shell/http/serve_mode.h"
#include "shell/program_options.h"
#include "state/app.h"
#include "util/console.h"
#ifdef QB_DESKTOP_HOST
#include "shell/context_thread.h"
#include "shell/webkit/desktop_host.h"
#endif
#ifdef QB_WINDOWS_DESKTOP_HOST
#include "shell/context_thread.h"
#include "shell/win32/windows_desktop.h"
#endif

int main(int argc, char** argv) {
#ifdef QB_WINDOWS_DESKTOP_HOST
  // A GUI program: its lines reach a console only when started from one.
  qb::attach_parent_console();
#endif
  auto program = qb::parse_program_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!program) {
    qb::write_line(stderr, program.error_text() + "\n" + qb::kUsageText);
    return 2;
  }

  // Before any thread starts, so no worker is picked to take the request.
  qb::catch_end_requests();

  auto app = std::make_shared<qb::App>();
  // The window hosts keep their own storage there, before setup runs.
  app->data_dir = qb::resolve_data_dir(app->identifier);

  qb::SetupOptions options;
  options.open_machine = qb::open_default_machine;
  qb::ProgramSetup setup(app, options);
  const qb::CommandRoad commands = qb::program_command_road(app);
#ifdef QB_DESKTOP_HOST
  if (!program->serve && qb::display_present()) {
    auto context = qb::build_context_on_own_thread(qb::embedded_assets());
    if (!context) {
      qb::write_line(stderr, context.error_text());
      return 101;
    }
    return qb::run_desktop(app, *context, commands, setup.step());
  }
#endif
#ifdef QB_WINDOWS_DESKTOP_HOST
  if (!program->serve) {
    qb::WindowsDesktopOptions desktop;
    desktop.no_dialogs = program->no_dialogs || qb::dialogs_switched_off_by_environment();
    // A later start only brings the running copy forward: a second engine
    // and database connection would fight the first.
    if (auto ended = qb::defer_to_running_copy(app->identifier, !desktop.no_dialogs)) return *ended;
    desktop.trace = qb::tracing_windows_requested();
    desktop.setup_running = [&setup] { return setup.running(); };
    auto context = qb::build_context_on_own_thread(qb::embedded_assets());
    if (!context) {
      qb::write_line(stderr, context.error_text());
      return 101;
    }
    return qb::run_windows_desktop(app, *context, commands, setup.step(), desktop);
  }
#endif
  if (auto done = setup.run(qb::make_headless_window_host()); !done) {
    qb::write_line(stderr, done.error_text());
    return 1;
  }

  if (program->serve) return qb::serve_until_end_request(app, commands, program->port);

  qb::wait_for_end_request();
  return 0;
}
