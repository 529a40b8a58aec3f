/*
 * Provides the Windows side of the test support. Test programs run from the test executable's own
 * folder. make_folder_link makes folder links as junctions, falling back to host links under Wine.
 * A scratch registry area lives under a fresh UUID key, deleted from both hives when it goes.
 */
#include <stdexcept>
#include <thread>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_process_runner.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_basics.h"
#include "platform/win32/win32_util.h"
#include "support/native_platform.h"
#include "support/win32/junction.h"

namespace qb::test {
namespace {

std::wstring own_folder() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  // n == MAX_PATH means the path was cut short.
  if (n == 0 || n >= MAX_PATH) throw std::runtime_error("GetModuleFileNameW failed");
  std::wstring folder(path, n);
  // Keeps the trailing separator: "C:\t\a.exe" gives "C:\t\". With no separator, npos + 1 is 0 and
  // the result is empty.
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

// Under Wine, folder links are host links rather than junctions.
bool folder_links_are_removable() { return !running_under_wine(); }

void make_folder_link(const std::filesystem::path& link, const std::filesystem::path& target) {
  auto made = make_junction(link.wstring(), target.wstring());
  // The fallback runs only under Wine, and its error then replaces the junction's.
  if (!made && running_under_wine()) made = make_wine_host_link(link.wstring(), target.wstring());
  if (!made) throw std::runtime_error(made.error_text());
}

namespace {

class Win32ScratchRegistry : public ScratchRegistry {
 public:
  // A fresh v4 UUID per instance keeps runs side by side from sharing keys.
  Win32ScratchRegistry() : base_("Software\\Quillbright tests\\" + Win32UuidGenerator().new_uuid_v4()) {}
  // Both hives are cleared, since the registry may have written below the base in either.
  ~Win32ScratchRegistry() override {
    const std::wstring base = win32::to_wide(base_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str());
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, base.c_str());
    // The shared parent goes once no other run holds a key below it.
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Quillbright tests");
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Quillbright tests");
  }
  Registry& registry() override { return registry_; }
  const std::string& base() const override { return base_; }

 private:
  Win32Registry registry_;
  std::string base_;
};

}  // namespace

std::unique_ptr<ScratchRegistry> make_scratch_registry() { return std::make_unique<Win32ScratchRegistry>(); }

}  // namespace qb::test
