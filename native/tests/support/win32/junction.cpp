/*
 * Makes folder links for the tests. make_junction creates an empty folder, opens it as a reparse
 * point and writes a mount-point buffer holding the target's NT path and its plain path; if
 * writing fails, the folder is removed again. Under Wine, make_wine_host_link asks Wine for both
 * paths' host names, runs the host's ln -s and polls until the link lists as a reparse point.
 * running_under_wine looks for a Wine-only export of ntdll.
 */
#include "support/win32/junction.h"

// windows.h (through win32_util.h) before winioctl.h, which needs its types.
#include "platform/command_line.h"
#include "platform/win32/win32_util.h"

#include <winioctl.h>

#include <cstddef>
#include <vector>

namespace qb::test {
namespace {

// The mount-point form of the reparse data buffer (the SDK keeps it in the
// driver headers).
struct MountPointReparseBuffer {
  DWORD reparse_tag;
  WORD reparse_data_length;
  WORD reserved;
  WORD substitute_name_offset;
  WORD substitute_name_length;
  WORD print_name_offset;
  WORD print_name_length;
  wchar_t path_buffer[1];
};

}  // namespace

Result<void> make_junction(const std::wstring& link, const std::wstring& target) {
  if (!::CreateDirectoryW(link.c_str(), nullptr)) return win32::last_error();
  win32::UniqueHandle h(::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return win32::last_error();
  const std::wstring substitute = L"\\??\\" + target;
  const std::wstring& print = target;
  // Both names with their NULs, one after the other.
  const size_t names_bytes = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
  const size_t header = offsetof(MountPointReparseBuffer, path_buffer);
  std::vector<std::byte> storage(header + names_bytes);
  auto* data = reinterpret_cast<MountPointReparseBuffer*>(storage.data());
  data->reparse_tag = IO_REPARSE_TAG_MOUNT_POINT;
  data->reparse_data_length = static_cast<WORD>(storage.size() - offsetof(MountPointReparseBuffer, substitute_name_offset));
  data->substitute_name_offset = 0;
  data->substitute_name_length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  // The print name starts after the substitute and its NUL, at 18 bytes in the example; neither
  // length counts its NUL.
  data->print_name_offset = static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t));
  data->print_name_length = static_cast<WORD>(print.size() * sizeof(wchar_t));
  wchar_t* names = data->path_buffer;
  substitute.copy(names, substitute.size());
  names[substitute.size()] = L'\0';
  print.copy(names + substitute.size() + 1, print.size());
  names[substitute.size() + 1 + print.size()] = L'\0';
  DWORD returned = 0;
  if (!::DeviceIoControl(h.get(), FSCTL_SET_REPARSE_POINT, storage.data(), static_cast<DWORD>(storage.size()), nullptr,
                         0, &returned, nullptr)) {
    // Saved before the cleanup calls can overwrite it.
    const DWORD code = ::GetLastError();
    // The folder was opened with no sharing, so the handle must close before the folder can be
    // removed.
    h.reset();
    ::RemoveDirectoryW(link.c_str());
    return win32::error(code);
  }
  return {};
}

bool running_under_wine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

Result<void> make_wine_host_link(const std::wstring& link, const std::wstring& target) {
  using UnixNameFn = char*(__cdecl*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  // Fails unless both Wine and its path-conversion export are present.
  if (!running_under_wine() || !unix_name) return win32::error(ERROR_NOT_SUPPORTED);
  auto host_path = [&](const std::wstring& path) {
    char* name = unix_name(path.c_str());
    std::string out = name ? name : "";
    // The name Wine returns is freed from the process heap once copied.
    if (name) ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
  };
  const std::string host_link = host_path(link), host_target = host_path(target);
  if (host_link.empty() || host_target.empty()) return win32::error(ERROR_PATH_NOT_FOUND);
  std::wstring command = win32::to_wide(build_windows_command_line("Z:\\bin\\ln", {"-s", host_target, host_link}));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi)) {
    return win32::last_error();
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  // Wine tells neither when a host program ends nor how: wait for the link.
  for (int attempt = 0; attempt < 500; ++attempt) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(link.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      ::FindClose(find);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {};
    }
    ::Sleep(10);
  }
  return win32::error(ERROR_NOT_A_REPARSE_POINT);
}

}  // namespace qb::test
