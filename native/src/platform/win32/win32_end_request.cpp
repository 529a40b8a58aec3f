#include <windows.h>

#include "platform/end_request.h"
#include "platform/win32/win32_util.h"

namespace qb {
namespace {

HANDLE end_event() {
  // Manual reset: once asked to end, every later wait returns at once.
  static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI on_console_event(DWORD event) {
  const bool ends_process = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  // Windows ends the process 5 s after the console closes (and soon after
  // a log-off or shutdown) whatever a handler does: every wait of the
  // closing road ends before that.
  if (ends_process) set_end_deadline(std::chrono::steady_clock::now() + kSystemEndGrace);
  request_end();
  ::SetEvent(end_event());
  // Windows also ends the process as soon as a handler returns from those
  // events: this one returns only with the process, once the program has
  // gone its closing road, so that a change in flight is not cut. Ctrl+C
  // and Ctrl+Break end nothing by themselves.
  if (ends_process) ::Sleep(INFINITE);
  // Handled: the process ends when the waiting thread returns, not here.
  return TRUE;
}

// Windows tells a session's end only to top-level windows, and stops
// telling a process the console's log-off and shutdown events once it has
// loaded user32: a program with no window of its own would be ended
// mid-change without a word.
constexpr const wchar_t* kSessionEndClass = L"QuillbrightSessionEnd";

LRESULT CALLBACK session_end_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION: {
      // Another program may still cancel the end: until then no new change
      // starts, and the one under way is the reason Windows shows.
      set_session_end_asked(true);
      const std::string under_way = uncut_work_under_way();
      if (!under_way.empty()) {
        ShutdownBlockReasonCreate(window, win32::to_wide(finishing_change_reason(under_way)).c_str());
      }
      return TRUE;
    }
    case WM_ENDSESSION:
      if (!wparam) {
        set_session_end_asked(false);
        ShutdownBlockReasonDestroy(window);
        return 0;
      }
      // Windows may end the process once this returns: as at a console's
      // close, it returns only with the process, which ends by its closing
      // road first (the change under way finished, what was done printed).
      set_end_deadline(std::chrono::steady_clock::now() + kSystemEndGrace);
      request_end();
      ::SetEvent(end_event());
      ::Sleep(INFINITE);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

DWORD WINAPI run_session_end_window(void* made) {
  HWND window = win32::create_hidden_window(kSessionEndClass, session_end_proc);
  ::SetEvent(static_cast<HANDLE>(made));
  if (!window) return 1;
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

}  // namespace

void hear_session_end() {
  HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!made) return;
  HANDLE thread = ::CreateThread(nullptr, 0, run_session_end_window, made, 0, nullptr);
  // The window is there before the first change can start.
  if (thread) {
    ::WaitForSingleObject(made, INFINITE);
    ::CloseHandle(thread);
  }
  ::CloseHandle(made);
}

void catch_end_requests() {
  end_event();
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

void wait_for_end_request() { ::WaitForSingleObject(end_event(), INFINITE); }

}  // namespace qb
