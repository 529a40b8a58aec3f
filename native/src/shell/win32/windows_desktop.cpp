#include "shell/win32/windows_desktop.h"

#include <objbase.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <WebView2.h>

#include "platform/end_request.h"
#include "platform/win32/win32_util.h"
#include "shell/commands_in_flight.h"
#include "shell/start_sequence.h"
#include "shell/win32/com_handler.h"
#include "shell/win32/engine_loader.h"
#include "shell/win32/running_copy.h"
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

// Standard error, at once: the box that may follow waits for the user.
void print_report(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

// The message box of a fatal report, unless boxes are off. The windows
// close first: the always-on-top splash would hide the box, and while the
// box waits its loop still runs the pages, which could show "main" over it
// (the hand-over, the watchdog). A box that cannot be seen or answered
// leaves a program that seems to hang. Never from inside an engine's event
// handler: the box runs a message loop, which the engine does not allow
// there.
void show_fatal_box(const std::string& text, bool dialogs,
                    const std::vector<std::shared_ptr<WebViewWindow>>& windows = {}) {
  if (!dialogs) return;
  for (const auto& window : windows) {
    if (window->alive()) (void)window->close();
  }
  // The last window's close asks the loop to end; a box finding that
  // request in the queue would close at once, unseen. It waits until the
  // box has been answered.
  MSG quit{};
  const bool quitting = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  MessageBoxW(nullptr, win32::to_wide(text).c_str(), L"Quillbright",
              MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
  if (quitting) PostQuitMessage(static_cast<int>(quit.wParam));
}

// Standard error always, and the box, where no engine handler is running.
void report_fatal(const std::string& text, bool dialogs,
                  const std::vector<std::shared_ptr<WebViewWindow>>& windows = {}) {
  print_report(text);
  show_fatal_box(text, dialogs, windows);
}

// The engine's data (caches, the pages' storage) is per machine and can be
// large: it belongs under the local application data, never in the roaming
// profile beside the database.
std::filesystem::path engine_data_folder(const AppHandle& app) {
  PWSTR local = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local)) && local) {
    folder = std::filesystem::path(local) / win32::to_wide(app->identifier) / L"webview2";
  }
  if (local) CoTaskMemFree(local);
  if (folder.empty()) folder = app->data_dir / "webview2";
  return folder;
}

// The engine reads its first background colour from the environment when
// it starts: without it each view shows a white frame before the page's
// own colour arrives.
void set_engine_background(const AppContext& context) {
  const WindowDefinition* main = context.window(kMainWindowLabel);
  if (!main) return;
  const Rgba& c = main->background;
  wchar_t argb[16];
  std::swprintf(argb, 16, L"%02X%02X%02X%02X", c.a, c.r, c.g, c.b);
  SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", argb);
}

std::string setup_slow_text(const std::string& running) {
  const std::string what = running.empty() ? "its start" : running;
  return "Quillbright is taking longer than usual to start: it is still busy " + what +
         ".\n\nKeep waiting? Choose No to quit Quillbright.";
}

// How long the end waits for the commands still running: longer than any
// change takes. A console's close or the session's end grants less, and the
// wait then ends by the system's deadline (end_request.h): a change cut
// there is settled by the next start from its pending entry.
constexpr std::chrono::seconds kCommandsFinishLimit{10};

// The same wait inside the loop (the session ending): the loop keeps
// running, since a command may wait for a window operation; a request to
// end the loop is kept for the loop itself.
void wait_for_commands_pumping(const CommandsInFlight& in_flight) {
  const auto until = end_wait_until(kCommandsFinishLimit);
  bool quit = false;
  WPARAM quit_code = 0;
  while (!in_flight.wait_until_none(std::chrono::milliseconds(0)) && std::chrono::steady_clock::now() < until) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        quit_code = message.wParam;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
}

// The session's end as Windows runs it: every program is asked first
// (WM_QUERYENDSESSION), then told that the session ends or that another
// program cancelled it (WM_ENDSESSION). The engine's browser processes end
// when they are asked, so the views die before the answer comes. UI
// thread only.
class SessionEnd {
 public:
  void asked() {
    asked_ = true;
    cancelled_at_.reset();
    // No new change starts while the session may end.
    set_session_end_asked(true);
  }
  void cancelled() {
    asked_ = false;
    cancelled_at_ = std::chrono::steady_clock::now();
    set_session_end_asked(false);
  }
  bool ending() const { return asked_; }
  // Whether the engine ending now is the session's doing, not a failure:
  // while the session may end, or shortly after its end was cancelled (the
  // engine's news can come after the system's), or while Windows says it
  // is shutting down (the engine may hear of it first).
  bool explains_engine_end() const {
    if (asked_ || GetSystemMetrics(SM_SHUTTINGDOWN) != 0) return true;
    return cancelled_at_ && std::chrono::steady_clock::now() - *cancelled_at_ < kLateNews;
  }

 private:
  static constexpr std::chrono::seconds kLateNews{10};
  bool asked_ = false;
  std::optional<std::chrono::steady_clock::time_point> cancelled_at_;
};

// Another start wants the program: its window comes to the front, restored
// if minimised. Windows refuses the foreground to a program the user is not
// working with more often than not (its foreground lock): the taskbar button
// then flashes until the user comes to the window, as Windows programs do.
void bring_to_front(HWND window, const std::string& label, const WindowTrace& trace) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  // The top of its own band: the splash stays always on top.
  const bool topmost = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (SetForegroundWindow(window)) {
    if (trace) trace("another start: " + label + " brought forward");
    return;
  }
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = window;
  flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
  FlashWindowEx(&flash);
  if (trace) trace("another start: the foreground was refused; " + label + " flashes");
}

// The windows of the context on WebView2, as the start asks for them. Each
// window asks for its view once the engine's environment is there: the
// splash's at once, "main"'s when it is created after the splash has drawn.
class Win32StartEngine : public StartEngine {
 public:
  Win32StartEngine(const AppContext& context, std::shared_ptr<Win32WindowHost> host, PageServices services,
                   std::vector<std::shared_ptr<WebViewWindow>>& windows, int& exit_code, const SessionEnd& session)
      : context_(context), host_(std::move(host)), services_(std::move(services)), windows_(windows),
        exit_code_(exit_code), session_(session) {
    services_.end_with_failure = [this](const std::string& text) {
      if (exit_code_ == 0 && services_.trace) services_.trace("engine failed: " + text);
      end(kEngineFailedExitCode, text);
    };
  }

  // Starts the engine; its views are asked for once it is there. The
  // failure of the call itself is returned; a failure reported later ends
  // the program.
  HRESULT start_engine(const WebView2Loader& loader, std::filesystem::path user_data_folder) {
    loader_ = loader;
    user_data_folder_ = std::move(user_data_folder);
    return create_environment();
  }

  bool open_shown_windows(std::function<void()> first_frame) override {
    first_frame_ = std::move(first_frame);
    // A program already ending starts nothing more: its splash counts as
    // there, and the start waits for a frame that never comes.
    return open_windows(true) || exit_code_ != 0;
  }

  void open_hidden_windows() override {
    if (exit_code_ == 0) (void)open_windows(false);
  }

  void end_with_setup_failure(const std::string& report) override { end(1, report); }

  // Over the splash, which stays on top and has no close button: without
  // this question a setup that never ends would leave it there for good.
  bool setup_still_running(const std::string& running) override {
    if (exit_code_ != 0) return true;
    const std::string text = setup_slow_text(running);
    print_report(text);
    // Nobody to ask: a scripted run has its own time limit.
    if (!services_.dialogs) return true;
    HWND owner = nullptr;
    for (const auto& window : windows_) {
      if (window->alive() && window->definition().visible) owner = window->handle();
    }
    const int answer = MessageBoxW(owner, win32::to_wide(text).c_str(), L"Quillbright",
                                   MB_YESNO | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    if (answer != IDNO) return true;
    if (services_.trace) services_.trace("setup given up by the user");
    // The closing road: the last window's close ends the loop.
    host_->close_all();
    PostQuitMessage(0);
    return false;
  }

  // The engine's browser process has ended, taking every view with it.
  // While the session is ending that is expected: nobody is told, and the
  // engine is started again if the end is cancelled. Otherwise the user is
  // told and the program ends. Once per engine, however many views report.
  void engine_ended(const std::string& text) {
    if (exit_code_ != 0 || engine_lost_) return;
    if (!session_.explains_engine_end()) {
      if (services_.trace) services_.trace("engine failed: " + text);
      end(kEngineFailedExitCode, text);
      return;
    }
    engine_lost_ = true;
    if (services_.trace) services_.trace("web engine ended with the session");
    if (!session_.ending()) restart_engine();
  }

  // The session's end was cancelled: an engine that ended with it starts
  // again, and each open window's page loads afresh.
  void session_end_cancelled() {
    if (engine_lost_ && exit_code_ == 0) restart_engine();
  }

  // Once the loop has ended: the views are closed by now, and the engine
  // goes before the program's state does.
  void release_environment() { services_.environment = ComRef<ICoreWebView2Environment>(); }

 private:
  HRESULT create_environment() {
    const unsigned generation = generation_;
    auto ready = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [this, generation](HRESULT result, ICoreWebView2Environment* created) -> HRESULT {
          if (generation == generation_) environment_ready(result, created);
          return S_OK;
        });
    return loader_.create_environment(nullptr, user_data_folder_.wstring().c_str(), nullptr, ready.get());
  }

  // The engine has started (or failed to): the views of the windows made
  // so far are asked for now, later ones as their windows are made.
  void environment_ready(HRESULT result, ICoreWebView2Environment* created) {
    if (FAILED(result) || !created) {
      // Missing at the start, the runtime is what the user needs; failing
      // to start again, the engine has failed.
      end(generation_ == 0 ? kRuntimeMissingExitCode : kEngineFailedExitCode,
          engine_start_failure_text(FAILED(result) ? result : E_POINTER, user_data_folder_.wstring()));
      return;
    }
    services_.environment = ComRef<ICoreWebView2Environment>::share(created);
    // In window order: the splash's page before main's.
    for (const auto& window : windows_) request_view(window);
  }

  void restart_engine() {
    engine_lost_ = false;
    ++generation_;
    if (services_.trace) services_.trace("web engine starting again");
    for (const auto& window : windows_) {
      if (window->alive()) window->detach();
    }
    services_.environment = ComRef<ICoreWebView2Environment>();
    asked_.clear();
    const HRESULT started = create_environment();
    if (FAILED(started)) end(kEngineFailedExitCode, engine_start_failure_text(started, user_data_folder_.wstring()));
  }

  // The splash first, on screen at once in the design's colour.
  bool open_windows(bool shown) {
    bool any = false;
    for (const char* label : {kSplashWindowLabel, kMainWindowLabel}) {
      const WindowDefinition* definition = context_.window(label);
      if (!definition || definition->visible != shown) continue;
      std::weak_ptr<Win32WindowHost> weak_host = host_;
      auto window = std::make_shared<WebViewWindow>(*definition, services_.trace, [weak_host](WebViewWindow&) {
        if (auto h = weak_host.lock()) h->window_closed();
      });
      if (!window->alive()) {
        end(1, "Cannot create the window \"" + std::string(label) + "\": " + win32::error_text(GetLastError()));
        return any;
      }
      host_->add(window);
      windows_.push_back(window);
      any = true;
      if (shown) {
        (void)window->show();
        UpdateWindow(window->handle());
      }
      request_view(window);
    }
    return any;
  }

  void request_view(const std::shared_ptr<WebViewWindow>& window) {
    if (!services_.environment || !window->alive() || asked_.count(window.get())) return;
    asked_.insert(window.get());
    std::weak_ptr<WebViewWindow> weak = window;
    PageServices page = services_;
    // The splash's page having loaded stands for its first frame: the
    // engine tells no paint of its own.
    if (window->definition().visible && !first_frame_sent_) {
      first_frame_sent_ = true;
      page.page_done = first_frame_;
    }
    // The news of an engine already replaced is old.
    page.engine_ended = [this, generation = generation_](const std::string& text) {
      if (generation == generation_) engine_ended(text);
    };
    auto controller_ready = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [weak, page](HRESULT made, ICoreWebView2Controller* controller) -> HRESULT {
          auto w = weak.lock();
          if (!w || !w->alive()) return S_OK;
          if (FAILED(made) || !controller) {
            // A window without its view shows nothing and answers
            // nothing: the user must hear of it, not a trace.
            page.end_with_failure(view_failure_text(w->label(), FAILED(made) ? made : E_POINTER));
            return S_OK;
          }
          w->attach(ComRef<ICoreWebView2Controller>::share(controller));
          open_page(w, page);
          return S_OK;
        });
    const HRESULT asked = services_.environment->CreateCoreWebView2Controller(window->handle(),
                                                                              controller_ready.get());
    if (FAILED(asked)) services_.end_with_failure(view_failure_text(window->label(), asked));
  }

  // The user is told, every window closes (and with it its view) and the
  // program ends with `code`. Once, however many views report a failure.
  // Failures arrive inside the engine's own handlers, where neither a box
  // nor a window's closing (its view's) may run: both wait for the loop,
  // after the handler has returned.
  void end(int code, const std::string& text) {
    if (exit_code_ != 0) return;
    exit_code_ = code;
    print_report(text);
    auto finish = [this, code, text] {
      show_fatal_box(text, services_.dialogs, windows_);
      host_->close_all();
      PostQuitMessage(code);
    };
    // Refused only once the loop has ended, when no handler runs any more.
    if (!services_.ui->post(finish)) finish();
  }

  const AppContext& context_;
  std::shared_ptr<Win32WindowHost> host_;
  PageServices services_;
  std::vector<std::shared_ptr<WebViewWindow>>& windows_;
  int& exit_code_;
  const SessionEnd& session_;
  WebView2Loader loader_;
  std::filesystem::path user_data_folder_;
  std::function<void()> first_frame_;
  bool first_frame_sent_ = false;
  std::set<const WebViewWindow*> asked_;
  // Counts the engine's starts: 0 for the first.
  unsigned generation_ = 0;
  // The engine ended with the session and has not been started again.
  bool engine_lost_ = false;
};

}  // namespace

std::optional<int> defer_to_running_copy(const std::string& identifier, bool dialogs) {
  switch (claim_only_copy(identifier)) {
    case OtherCopy::none:
      return std::nullopt;
    case OtherCopy::brought_forward:
      return 0;
    case OtherCopy::not_answering:
      break;
  }
  const std::string text = other_copy_not_answering_text();
  print_report(text);
  if (dialogs) {
    MessageBoxW(nullptr, win32::to_wide(text).c_str(), L"Quillbright", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
  }
  return kOtherCopyNotAnsweringExitCode;
}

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

int run_windows_desktop(const AppHandle& app, const AppContext& context, const CommandRoad& commands,
                        const SetupStep& setup, const WindowsDesktopOptions& desktop) {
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
    report_fatal(loader.error_text(), dialogs);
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
  // The windows reach the host through a weak handle: the host keeps them,
  // and a strong one back would keep both, with the engine's objects, alive
  // past the end of the program.
  std::weak_ptr<Win32WindowHost> weak_host = host;

  CommandsInFlight in_flight;
  int exit_code = 0;
  std::vector<std::shared_ptr<WebViewWindow>> windows;
  StartOptions start;
  start.trace = trace;
  start.setup_running = desktop.setup_running;
  StartSequence sequence(ui, host, setup, start);

  PageServices services;
  services.context = &context;
  services.commands = in_flight.count(commands);
  services.gate = &sequence.gate();
  services.ui = ui;
  services.trace = trace;
  services.dialogs = dialogs;
  SessionEnd session;
  Win32StartEngine engine(context, host, services, windows, exit_code, session);

  const std::filesystem::path user_data = engine_data_folder(app);
  set_engine_background(context);
  const HRESULT started = engine.start_engine(*loader, user_data);
  if (FAILED(started)) {
    report_fatal(engine_start_failure_text(started, user_data.wstring()), dialogs, windows);
    return kRuntimeMissingExitCode;
  }

  // Before the loop runs, so nothing the engine calls back finds the
  // splash missing; the setup itself runs on a worker (start_sequence.h).
  sequence.begin(engine);

  // Ctrl+C or the console closing takes the road of a user's close: every
  // window closes, and the last one ends the loop. The console's handler has
  // asked for the end (no new change starts) and set the deadline.
  std::thread([ui, weak_host] {
    wait_for_end_request();
    ui->post([weak_host] {
      if (auto h = weak_host.lock()) h->close_all();
    });
  }).detach();

  // What other programs ask of this one: another start wants the program's
  // window, the installer wants the program closed, the session ends.
  HWND running_window = nullptr;
  bool end_blocked = false;
  // The reason given to Windows while a change is under way at the
  // session's end, shown on its "preventing sign-out" screen should the end
  // take longer than it grants; withdrawn once the wait for the change is
  // over or the end was cancelled.
  auto unblock_end = [&running_window, &end_blocked] {
    if (!end_blocked) return;
    end_blocked = false;
    ShutdownBlockReasonDestroy(running_window);
  };
  RunningCopyWindow::Events asked;
  asked.bring_forward = [weak_host, trace] {
    auto h = weak_host.lock();
    if (!h) return;
    // Before the hand-over "main" is hidden, and the start shows it itself
    // when it is ready: until then the splash is the program's window.
    for (const char* label : {kMainWindowLabel, kSplashWindowLabel}) {
      auto window = h->find(label);
      if (window && IsWindowVisible(window->handle())) {
        bring_to_front(window->handle(), label, trace);
        return;
      }
    }
  };
  asked.close = [weak_host] {
    request_end();
    if (auto h = weak_host.lock()) h->close_all();
  };
  asked.session_end_asked = [&session, &running_window, &end_blocked, trace] {
    session.asked();
    const std::string under_way = uncut_work_under_way();
    if (trace) trace("session end asked" + (under_way.empty() ? std::string() : "; under way: " + under_way));
    if (under_way.empty() || end_blocked || !running_window) return;
    end_blocked =
        ShutdownBlockReasonCreate(running_window, win32::to_wide(finishing_change_reason(under_way)).c_str()) != FALSE;
  };
  asked.session_ending = [weak_host, &in_flight, trace, unblock_end] {
    if (trace) trace("session ending");
    request_end();
    // Windows shows its "preventing sign-out" screen after about 5 s.
    set_end_deadline(std::chrono::steady_clock::now() + kSystemEndGrace);
    if (auto h = weak_host.lock()) h->close_all();
    if (in_flight.running() > 0 && trace) trace("waiting for the commands still running");
    wait_for_commands_pumping(in_flight);
    unblock_end();
  };
  asked.session_end_cancelled = [&session, &engine, trace, unblock_end] {
    if (trace) trace("session end cancelled");
    session.cancelled();
    unblock_end();
    engine.session_end_cancelled();
  };
  RunningCopyWindow running_copy(asked);
  running_window = running_copy.handle();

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
  // Whatever ended the loop, no new change starts, the views close before
  // the engine goes, and the engine goes before the program's state does
  // (when main returns).
  request_end();
  host->close_all();
  engine.release_environment();
  ui->close();
  sequence.finish();
  // A setup the user gave up on may never return (a stalled disk): the
  // process ends under it, its windows and engine already closed.
  if (sequence.setup_abandoned()) {
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(exit_code != 0 ? exit_code : loop_code));
  }
  // A command still running finishes before the process ends: the window
  // operations it may wait for are refused now, not left pending.
  if (in_flight.running() > 0 && trace) trace("waiting for the commands still running");
  const auto until = end_wait_until(kCommandsFinishLimit);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  if (!in_flight.wait_until_none(std::max(left, std::chrono::milliseconds(0)))) {
    std::fprintf(stderr, "A command was still running when Quillbright had to end; it is cut off.\n");
  }
  return exit_code != 0 ? exit_code : loop_code;
}

}  // namespace qb
