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
  ::SetEvent(end_event());
  // Windows ends the process as soon as a handler returns from the console
  // closing, the log-off or the shutdown, whatever it answers: this one
  // returns only with the process, once the program has gone its closing
  // road (or when Windows's own time for it is up), so that a command in
  // flight is not cut. Ctrl+C and Ctrl+Break end nothing by themselves.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) ::Sleep(INFINITE);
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
