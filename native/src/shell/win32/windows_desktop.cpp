#include "shell/win32/windows_desktop.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <WebView2.h>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "platform/end_request.h"
#include "platform/win32/win32_util.h"
#include "shell/win32/com_handler.h"
#include "shell/win32/engine_loader.h"
#include "shell/win32/webview_page.h"
#include "shell/win32/webview_window.h"
#include "shell/win32/win32_ui_thread.h"
#include "shell/win32/win32_window_host.h"

namespace qb {

namespace {

bool environment_flag(const char* name) {
  const char* value = std::getenv(name);
  return value && std::string(value) == "1";
}

bool handle_usable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Standard error always; a message box too unless switched off.
void report_fatal(const std::string& text, bool dialogs) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (dialogs) MessageBoxW(nullptr, win32::to_wide(text).c_str(), L"Quillbright", MB_OK | MB_ICONERROR);
}

const WindowDefinition* find_definition(const AppContext& context, const char* label) {
  return context.window(label);
}

}  // namespace

bool dialogs_switched_off_by_environment() { return environment_flag("QB_NO_DIALOGS"); }

bool tracing_windows_requested() { return environment_flag("QB_TRACE_WINDOWS"); }

void attach_parent_console() {
  const bool out_ok = handle_usable(STD_OUTPUT_HANDLE);
  const bool err_ok = handle_usable(STD_ERROR_HANDLE);
  if (out_ok && err_ok) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out_ok) {
    (void)std::freopen("CONOUT$", "w", stdout);
  }
  if (!err_ok) {
    (void)std::freopen("CONOUT$", "w", stderr);
  }
}

int run_windows_desktop(const AppHandle& app, const AppContext& context, const SetupStep& setup,
                        const WindowsDesktopOptions& desktop) {
  const bool dialogs = !desktop.no_dialogs;
  // The engine's objects live in this thread's single-threaded apartment
  // and call back through its message loop.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com)) {
    report_fatal("Cannot start COM on the window thread", dialogs);
    return 1;
  }
  // The manifest asks for the same; this covers a copy started without it.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

  // Before any window: without the runtime there is nothing to show.
  auto loader = load_webview2_loader();
  if (!loader) {
    report_fatal(runtime_missing_text(loader.error_text()), dialogs);
    return kRuntimeMissingExitCode;
  }
  auto version = installed_runtime_version(*loader);
  if (!version) {
    report_fatal(runtime_missing_text(version.error_text()), dialogs);
    return kRuntimeMissingExitCode;
  }

  WindowTrace trace;
  if (desktop.trace) {
    trace = [console = app->console](const std::string& line) { console->out(line); };
    trace("webview2 runtime: " + *version);
  }

  auto ui = std::make_shared<Win32UiThread>();
  if (!ui->ready()) {
    report_fatal("Cannot create the window thread's message window", dialogs);
    return 1;
  }
  auto host = std::make_shared<Win32WindowHost>(ui);
  host->on_last_closed([] { PostQuitMessage(0); });

  Dispatcher dispatcher(app, command_table());

  // The splash first, on screen at once in the design's colour; "main"
  // exists hidden before setup runs, as the setup and the watchdog expect.
  std::vector<std::shared_ptr<WebViewWindow>> windows;
  for (const char* label : {kSplashWindowLabel, kMainWindowLabel}) {
    const WindowDefinition* definition = find_definition(context, label);
    if (!definition) continue;
    auto window = std::make_shared<WebViewWindow>(*definition, trace, [host](WebViewWindow&) { host->window_closed(); });
    if (!window->alive()) {
      report_fatal("Cannot create the window \"" + std::string(label) + "\": " +
                                      win32::error_text(GetLastError()), dialogs);
      return 1;
    }
    host->add(window);
    windows.push_back(window);
    if (definition->visible) {
      (void)window->show();
      UpdateWindow(window->handle());
    }
  }

  // The engine starts its processes while setup runs. Its storage (the
  // pages' local storage among it) lives in the data folder, beside the
  // database.
  int exit_code = 0;
  PageServices services;
  services.context = &context;
  services.dispatcher = &dispatcher;
  services.ui = ui;
  services.trace = trace;
  const std::wstring user_data = (app->data_dir / "webview2").wstring();
  auto environment_ready = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [&services, &windows, &exit_code, dialogs](HRESULT result, ICoreWebView2Environment* created) -> HRESULT {
        if (FAILED(result) || !created) {
          char code[16];
          std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
          report_fatal(runtime_missing_text(std::string("it did not start (") + code + ")"), dialogs);
          exit_code = kRuntimeMissingExitCode;
          PostQuitMessage(kRuntimeMissingExitCode);
          return S_OK;
        }
        services.environment = ComRef<ICoreWebView2Environment>::share(created);
        // In window order: the splash's page before main's.
        for (const auto& window : windows) {
          if (!window->alive()) continue;
          std::weak_ptr<WebViewWindow> weak = window;
          PageServices page = services;
          auto controller_ready = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
              IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
              [weak, page](HRESULT made, ICoreWebView2Controller* controller) -> HRESULT {
                auto w = weak.lock();
                if (!w || !w->alive()) return S_OK;
                if (FAILED(made) || !controller) {
                  if (page.trace) page.trace("page failed: " + w->label() + ": no view");
                  return S_OK;
                }
                w->attach(ComRef<ICoreWebView2Controller>::share(controller));
                open_page(w, page);
                return S_OK;
              });
          services.environment->CreateCoreWebView2Controller(window->handle(), controller_ready.get());
        }
        return S_OK;
      });
  const HRESULT started = loader->create_environment(nullptr, user_data.c_str(), nullptr, environment_ready.get());
  if (FAILED(started)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(started));
    report_fatal(runtime_missing_text(std::string("it did not start (") + code + ")"), dialogs);
    return kRuntimeMissingExitCode;
  }

  // Setup runs on this thread before the loop dispatches anything, so no
  // page's message can arrive before the state is registered.
  if (auto done = setup(host); !done) {
    report_fatal(done.error_text(), dialogs);
    return 1;
  }

  // Ctrl+C or the console closing ends the loop as the last window would.
  std::thread([ui] {
    wait_for_end_request();
    ui->post([] { PostQuitMessage(0); });
  }).detach();

  MSG message{};
  int loop_code = 0;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      loop_code = static_cast<int>(message.wParam);
      break;
    }
    if (got == -1) {
      loop_code = 1;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  ui->close();
  return exit_code != 0 ? exit_code : loop_code;
}

}  // namespace qb
