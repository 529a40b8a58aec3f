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
#include <vector>

#include "platform/command_line.h"

namespace {

constexpr DWORD kSystemEndLimitMs = 5000;
constexpr ULONGLONG kWriteLimitMs = 120000;
// The exit code of a process Windows ends under it (STATUS_CONTROL_C_EXIT).
constexpr UINT kEndedBySystem = 0xC000013A;

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  return out;
}

bool value_exists(const std::wstring& key, const std::wstring& value) {
  const size_t slash = key.find(L'\\');
  const std::wstring hive = key.substr(0, slash);
  const HKEY root = hive == L"HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  return RegGetValueW(root, key.substr(slash + 1).c_str(), value.c_str(), RRF_RT_ANY, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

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

void write_report(const std::wstring& path, const std::string& json) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, json.data(), static_cast<DWORD>(json.size()), &written, nullptr);
  CloseHandle(file);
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
  std::vector<std::string> program_args;
  for (int i = 5; i < count; ++i) program_args.push_back(utf8(args[i]));
  std::wstring command_line = wide(qb::build_windows_command_line(utf8(args[4]), program_args));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(args[4], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
    std::fprintf(stderr, "qb-close-console: cannot start the program (%lu)\n", GetLastError());
    return 2;
  }
  CloseHandle(child.hThread);

  const ULONGLONG started = GetTickCount64();
  bool written = false;
  while (WaitForSingleObject(child.hProcess, 20) == WAIT_TIMEOUT && GetTickCount64() - started < kWriteLimitMs) {
    if ((written = value_exists(key, value))) break;
  }
  bool delivered = false;
  bool ended_by_system = false;
  ULONGLONG took = 0;
  if (written) {
    const ULONGLONG at = GetTickCount64();
    LPTHREAD_START_ROUTINE routine = control_routine_in(child.hProcess);
    HANDLE thread = routine ? CreateRemoteThread(child.hProcess, nullptr, 0, routine,
                                                 reinterpret_cast<void*>(static_cast<DWORD_PTR>(CTRL_CLOSE_EVENT)), 0,
                                                 nullptr)
                            : nullptr;
    delivered = thread != nullptr;
    if (thread) CloseHandle(thread);
    if (WaitForSingleObject(child.hProcess, kSystemEndLimitMs) == WAIT_TIMEOUT) {
      ended_by_system = true;
      TerminateProcess(child.hProcess, kEndedBySystem);
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    took = GetTickCount64() - at;
  } else {
    // The moment never came: the program is not left running.
    TerminateProcess(child.hProcess, kEndedBySystem);
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  char json[256];
  std::snprintf(json, sizeof json,
                "{\"value_written\":%s,\"delivered\":%s,\"ended_by_system\":%s,\"exit_code\":%lu,\"ms\":%llu}\n",
                written ? "true" : "false", delivered ? "true" : "false", ended_by_system ? "true" : "false",
                static_cast<unsigned long>(code), static_cast<unsigned long long>(took));
  write_report(report, json);
  LocalFree(args);
  return static_cast<int>(code);
}
