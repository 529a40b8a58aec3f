#include <windows.h>

#include "platform/end_request.h"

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

}  // namespace

void catch_end_requests() {
  end_event();
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

void wait_for_end_request() { ::WaitForSingleObject(end_event(), INFINITE); }

}  // namespace qb
