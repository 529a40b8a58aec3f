// qb-log-off: plays a log-off as Windows runs it, for the tests under Wine,
// which has none (session_end_play.h).
//
//   qb-log-off [--cancelled] REPORT HIVE\KEY VALUE PROGRAM [ARGS...]
//
// starts PROGRAM with ARGS (its output goes where this program's goes),
// waits until the registry value HIVE\KEY\VALUE exists (the moment the test
// wants the log-off to meet), then asks every top-level window of the
// process whether the session may end and tells each that it ends, within
// Windows' limits. Once those messages have returned Windows may end the
// process at any moment: one still running then is ended here. With
// --cancelled another program cancels the log-off: each window is told so,
// and the program is left to end by itself. Writes what happened as one
// JSON object to REPORT and exits with the program's exit code.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "played_end.h"
#include "session_end_play.h"

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  const bool cancelled = args && count > 1 && std::wstring(args[1]) == L"--cancelled";
  const int first = cancelled ? 2 : 1;
  if (!args || count < first + 4) {
    std::fprintf(stderr, "usage: qb-log-off [--cancelled] REPORT HIVE\\KEY VALUE PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::wstring report = args[first], key = args[first + 1], value = args[first + 2];
  HANDLE child = qb_play::start_program(args[first + 3], args + first + 4, count - first - 4);
  if (!child) {
    std::fprintf(stderr, "qb-log-off: cannot start the program (%lu)\n", GetLastError());
    return 2;
  }

  const bool written = qb_play::wait_for_value(child, key, value);
  size_t windows_found = 0;
  bool held_up = false;
  bool ended_by_system = false;
  ULONGLONG took = 0;
  if (written) {
    const ULONGLONG at = GetTickCount64();
    const std::vector<HWND> windows = qb_play::top_level_windows_of(GetProcessId(child));
    windows_found = windows.size();
    qb_play::ask_session_end(windows);
    if (cancelled) {
      qb_play::tell_session_end_cancelled(windows);
      // The program goes on: it is waited for, and ended only if it has
      // not ended within the test's own limit.
      WaitForSingleObject(child, 120000);
    } else {
      held_up = qb_play::tell_session_ends(windows);
    }
    ended_by_system = qb_play::end_unless_ended_within(child, 0);
    took = GetTickCount64() - at;
  } else {
    // The moment never came: the program is not left running.
    qb_play::end_unless_ended_within(child, 0);
  }
  char fields[160];
  std::snprintf(fields, sizeof fields,
                "\"value_written\":%s,\"windows\":%zu,\"held_up\":%s,\"ended_by_system\":%s,\"ms\":%llu",
                written ? "true" : "false", windows_found, held_up ? "true" : "false",
                ended_by_system ? "true" : "false", static_cast<unsigned long long>(took));
  const DWORD code = qb_play::finish_report(report, child, fields);
  LocalFree(args);
  return static_cast<int>(code);
}
