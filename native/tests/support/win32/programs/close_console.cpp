// qb-close-console: plays the closing of a program's console window as
// Windows runs it, for the tests under Wine, which has no console window to
// close.
//
//   qb-close-console REPORT HIVE\KEY VALUE PROGRAM [ARGS...]
//
// starts PROGRAM with ARGS (its output goes where this program's goes),
// waits until the registry value HIVE\KEY\VALUE exists (the moment the test
// wants the close to meet), then delivers the close: Windows starts a
// thread in the process at the system's console control routine with
// CTRL_CLOSE_EVENT, runs its handlers there, and ends the process 5 s later
// if it is still running, whatever its handlers do. Writes what happened as
// one JSON object to REPORT and exits with the program's exit code.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "played_end.h"

namespace {

// The system's console control routine in `process`: the same offset into
// kernelbase.dll as in this process.
LPTHREAD_START_ROUTINE control_routine_in(HANDLE process) {
  HMODULE own = GetModuleHandleW(L"kernelbase.dll");
  FARPROC routine = own ? GetProcAddress(own, "CtrlRoutine") : nullptr;
  if (!routine) return nullptr;
  HMODULE modules[512];
  DWORD bytes = 0;
  if (!EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL)) return nullptr;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
    wchar_t name[MAX_PATH] = {};
    if (!GetModuleBaseNameW(process, modules[i], name, MAX_PATH) || _wcsicmp(name, L"kernelbase.dll") != 0) continue;
    const auto offset = reinterpret_cast<ULONG_PTR>(routine) - reinterpret_cast<ULONG_PTR>(own);
    return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<ULONG_PTR>(modules[i]) + offset);
  }
  return nullptr;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count < 5) {
    std::fprintf(stderr, "usage: qb-close-console REPORT HIVE\\KEY VALUE PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::wstring report = args[1], key = args[2], value = args[3];
  HANDLE child = qb_play::start_program(args[4], args + 5, count - 5);
  if (!child) {
    std::fprintf(stderr, "qb-close-console: cannot start the program (%lu)\n", GetLastError());
    return 2;
  }

  const bool written = qb_play::wait_for_value(child, key, value);
  bool delivered = false;
  bool ended_by_system = false;
  ULONGLONG took = 0;
  if (written) {
    const ULONGLONG at = GetTickCount64();
    LPTHREAD_START_ROUTINE routine = control_routine_in(child);
    HANDLE thread = routine ? CreateRemoteThread(child, nullptr, 0, routine,
                                                 reinterpret_cast<void*>(static_cast<DWORD_PTR>(CTRL_CLOSE_EVENT)), 0,
                                                 nullptr)
                            : nullptr;
    delivered = thread != nullptr;
    if (thread) CloseHandle(thread);
    ended_by_system = qb_play::end_unless_ended_within(child, qb_play::kSystemEndLimitMs);
    took = GetTickCount64() - at;
  } else {
    // The moment never came: the program is not left running.
    qb_play::end_unless_ended_within(child, 0);
  }
  char fields[160];
  std::snprintf(fields, sizeof fields, "\"value_written\":%s,\"delivered\":%s,\"ended_by_system\":%s,\"ms\":%llu",
                written ? "true" : "false", delivered ? "true" : "false", ended_by_system ? "true" : "false",
                static_cast<unsigned long long>(took));
  const DWORD code = qb_play::finish_report(report, child, fields);
  LocalFree(args);
  return static_cast<int>(code);
}
