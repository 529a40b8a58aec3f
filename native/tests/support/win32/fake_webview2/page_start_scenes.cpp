// The played page's scenes of later starts of the program: the running copy
// brought forward, refused the foreground or busy, and a close by the
// installer during the start.
#include "played_page.h"
#include "program_hooks.h"
#include "start_process.h"
#include "ui_queue.h"

namespace qb_fake {

namespace {

// How long the installer waits for the program it closed to end.
constexpr DWORD kInstallerWaitMs = 30000;

// The program started again, as a user would, playing the hand-over should
// it get that far, so that it ends by itself. Its process, or null.
HANDLE start_program_again() {
  wchar_t path[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring command_line = L"\"" + std::wstring(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  SetEnvironmentVariableW(L"QB_FAKE_WEBVIEW2_SCENARIO", L"handover");
  const bool started = qb_play::start_process(path, command_line.data(), false, startup, process);
  SetEnvironmentVariableW(L"QB_FAKE_WEBVIEW2_SCENARIO", to_wide(scenario().name()).c_str());
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

DWORD exit_code_of(HANDLE process) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

// Whether `over` lies above `window` in the z-order.
bool lies_above(HWND over, HWND window) {
  for (HWND w = GetWindow(window, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
    if (w == over) return true;
  }
  return false;
}

}  // namespace

// The user starts the program again while it runs, with "main"
// minimised: the running copy must come to the front and the new start
// end at once, without an engine of its own. With `refused`, Windows'
// foreground lock refuses the running copy the foreground meanwhile.
void Page::start_again(bool refused) {
  HWND main = view_->parent();
  ShowWindow(main, SW_MINIMIZE);
  auto self = shared_from_this();
  run_later(300, [self, main, refused] {
    if (refused) refuse_foreground(true);
    HANDLE child = start_program_again();
    log_event("second_start", {{"started", child != nullptr}, {"main_iconic", IsIconic(main) != FALSE},
                               {"foreground_refused", refused}});
    if (!child) {
      refuse_foreground(false);
      self->close_main();
      return;
    }
    const ULONGLONG at = GetTickCount64();
    self->wait_until([child] { return WaitForSingleObject(child, 0) == WAIT_OBJECT_0; }, [self, main, child, at] {
      const DWORD code = exit_code_of(child);
      CloseHandle(child);
      const ULONGLONG took = GetTickCount64() - at;
      // The running copy brings "main" forward from its own loop.
      run_later(500, [self, main, code, took] {
        refuse_foreground(false);
        log_event("second_start_ended", {{"exit_code", code}, {"ms", took}, {"main_iconic", IsIconic(main) != FALSE},
                                         {"main_visible", IsWindowVisible(main) != FALSE},
                                         {"main_foreground", GetForegroundWindow() == main}});
        self->close_main();
      });
    });
  });
}

// The program is started again while the running copy's window thread
// is held busy (a copy that does not answer): the later start must tell
// the user in a box of its own, seen here from another thread, and end.
void Page::start_again_while_busy() {
  HANDLE child = start_program_again();
  log_event("second_start", {{"started", child != nullptr}});
  if (!child) {
    close_main();
    return;
  }
  HANDLE watched = nullptr;
  DuplicateHandle(GetCurrentProcess(), child, GetCurrentProcess(), &watched, 0, FALSE, DUPLICATE_SAME_ACCESS);
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        HANDLE process = static_cast<HANDLE>(p);
        const DWORD pid = GetProcessId(process);
        const ULONGLONG at = GetTickCount64();
        bool seen = false;
        while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) {
          if (seen) continue;
          HWND box = nullptr;
          for (HWND w = GetTopWindow(nullptr); w && !box; w = GetWindow(w, GW_HWNDNEXT)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls[32] = {};
            GetClassNameW(w, cls, 32);
            if (owner == pid && std::wstring(cls) == L"#32770" && IsWindowVisible(w)) box = w;
          }
          if (!box) continue;
          seen = true;
          wchar_t text[2048] = {};
          GetDlgItemTextW(box, 0xFFFF, text, 2048);
          log_event("second_start_box", {{"text", to_utf8(text)}, {"ms", GetTickCount64() - at}});
          PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        log_event("second_start_ended", {{"exit_code", exit_code_of(process)}, {"ms", GetTickCount64() - at},
                                         {"box_seen", seen}});
        CloseHandle(process);
        return 0;
      },
      watched, 0, nullptr);
  if (thread) CloseHandle(thread);
  // The running copy's loop does not run meanwhile.
  log_event("window_thread_busy", {{"ms", 10000}});
  Sleep(10000);
  log_event("window_thread_free");
  auto self = shared_from_this();
  wait_until([child] { return WaitForSingleObject(child, 0) == WAIT_OBJECT_0; }, [self, child] {
    CloseHandle(child);
    self->close_main();
  });
}

// While the setup never ends the splash is the program's only window:
// another program's always-on-top window covers it and takes the focus,
// and the program is started again; then the installer closes it.
void Page::cover_splash_and_start_again() {
  HWND splash = view_->parent();
  RECT r{};
  GetWindowRect(splash, &r);
  HWND other = another_programs_window(L"QbFakeWebView2CoveringProgram", WS_EX_TOPMOST, WS_POPUP,
                                       {r.left - 20, r.top - 20, r.right + 20, r.bottom + 20});
  log_event("splash_covered", {{"other_above", lies_above(other, splash)},
                               {"splash_foreground", GetForegroundWindow() == splash}});
  HANDLE child = start_program_again();
  log_event("second_start", {{"started", child != nullptr}});
  auto self = shared_from_this();
  const ULONGLONG at = GetTickCount64();
  wait_until([child] { return !child || WaitForSingleObject(child, 0) == WAIT_OBJECT_0; },
             [self, child, splash, other, at] {
    const DWORD code = child ? exit_code_of(child) : 0;
    if (child) CloseHandle(child);
    run_later(500, [self, code, splash, other, at] {
      log_event("second_start_ended", {{"exit_code", code}, {"ms", GetTickCount64() - at},
                                       {"splash_visible", IsWindowVisible(splash) != FALSE},
                                       {"splash_foreground", GetForegroundWindow() == splash},
                                       {"other_above", lies_above(other, splash)}});
      DestroyWindow(other);
      close_as_installer_does();
    });
  });
}

// The installer's close: WM_CLOSE to the running copy's window, then it
// waits for the program to end; one that has not ended when it gives up
// is ended here, so the test sees it.
void Page::close_as_installer_does() {
  HWND running = FindWindowW(L"QuillbrightRunningCopy", nullptr);
  log_event("installer_closes", {{"found", running != nullptr}});
  if (running) PostMessageW(running, WM_CLOSE, 0, 0);
  end_process_after(kInstallerWaitMs, "the installer gave up waiting");
}

}  // namespace qb_fake
