#include <stdexcept>
#include <thread>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_process_runner.h"
#include "platform/win32/win32_util.h"
#include "support/native_platform.h"
#include "support/win32/junction.h"

namespace qb::test {
namespace {

std::wstring own_folder() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) throw std::runtime_error("GetModuleFileNameW failed");
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

}  // namespace

std::unique_ptr<ProcessRunner> runner_for_test_programs() { return std::make_unique<Win32ProcessRunner>(own_folder()); }

std::string missing_program_text() { return win32::error_text(ERROR_FILE_NOT_FOUND); }

bool process_ended(uint64_t pid, std::chrono::milliseconds patience) {
  win32::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  // No such process any more.
  if (!process.valid()) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  return ::WaitForSingleObject(process.get(), static_cast<DWORD>(patience.count())) == WAIT_OBJECT_0;
}

std::unique_ptr<FileSystem> native_file_system() { return std::make_unique<Win32FileSystem>(); }

std::string native_path(const std::filesystem::path& path) { return win32::from_wide(path.wstring()); }

void make_folder_link(const std::filesystem::path& link, const std::filesystem::path& target) {
  if (auto made = make_junction(link.wstring(), target.wstring()); !made) throw std::runtime_error(made.error_text());
}

}  // namespace qb::test
