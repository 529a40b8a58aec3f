#include <windows.h>

#include "platform/end_request.h"

namespace qb {
namespace {

HANDLE end_event() {
  // Manual reset: once asked to end, every later wait returns at once.
  static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI on_console_event(DWORD) {
  ::SetEvent(end_event());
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
