#pragma once
// What the programs that play a program's end for the tests under Wine
// share (qb-close-console, qb-log-off): the program started with this
// one's output, the moment the test wants the end to meet (a registry
// value written), and the one-line JSON report.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "session_end_play.h"
#include "start_process.h"

namespace qb_play {

inline std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

inline std::wstring wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  return out;
}

// HIVE\KEY (HKLM or HKCU) and a value name.
inline bool value_exists(const std::wstring& key, const std::wstring& value) {
  const size_t slash = key.find(L'\\');
  const std::wstring hive = key.substr(0, slash);
  const HKEY root = hive == L"HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  return RegGetValueW(root, key.substr(slash + 1).c_str(), value.c_str(), RRF_RT_ANY, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

// `program` with `args` (UTF-16 command-line arguments), its output going
// where this program's goes; its process, or null.
inline HANDLE start_program(const wchar_t* program, wchar_t** args, int count) {
  std::vector<std::string> program_args;
  for (int i = 0; i < count; ++i) program_args.push_back(utf8(args[i]));
  std::wstring command_line = wide(qb::build_windows_command_line(utf8(program), program_args));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!start_process(program, command_line.data(), true, startup, child)) return nullptr;
  CloseHandle(child.hThread);
  return child.hProcess;
}

// Waits until `value` of `key` exists while `child` runs, two minutes at
// most; whether it came.
inline bool wait_for_value(HANDLE child, const std::wstring& key, const std::wstring& value) {
  const ULONGLONG started = GetTickCount64();
  while (WaitForSingleObject(child, 20) == WAIT_TIMEOUT && GetTickCount64() - started < 120000) {
    if (value_exists(key, value)) return true;
  }
  return false;
}

// Ends `child` as Windows ends a process under it, unless it ends by
// itself within `ms`; whether it had to be ended.
inline bool end_unless_ended_within(HANDLE child, DWORD ms) {
  if (WaitForSingleObject(child, ms) != WAIT_TIMEOUT) return false;
  TerminateProcess(child, kEndedBySystem);
  WaitForSingleObject(child, INFINITE);
  return true;
}

// Writes what happened, `fields` (JSON members) and the program's exit
// code, as one JSON object to `report`, and lets the program go; its exit
// code.
inline DWORD finish_report(const std::wstring& report, HANDLE child, const std::string& fields) {
  DWORD code = 0;
  GetExitCodeProcess(child, &code);
  CloseHandle(child);
  const std::string json = "{" + fields + ",\"exit_code\":" + std::to_string(code) + "}\n";
  HANDLE file = CreateFileW(report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, json.data(), static_cast<DWORD>(json.size()), &written, nullptr);
    CloseHandle(file);
  }
  return code;
}

}  // namespace qb_play
