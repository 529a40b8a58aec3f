#include "platform/win32/win32_basics.h"

// winsock2 must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/random_bytes.h"
#include "platform/win32/win32_util.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qb {

bool Win32Elevation::is_elevated() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  win32::UniqueHandle token(raw);
  TOKEN_ELEVATION elevation{};
  DWORD returned = 0;
  const BOOL ok = ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &returned);
  return ok && elevation.TokenIsElevated != 0;
}

std::optional<std::string> Win32Environment::variable(const std::string& name) {
  const std::wstring wname = win32::to_wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      value.clear();
      break;
    }
    if (n < value.size()) {
      value.resize(n);
      break;
    }
    value.resize(n);
  }
  // A value that is not valid UTF-16 counts as not set.
  for (size_t i = 0; i < value.size(); ++i) {
    const wchar_t c = value[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return win32::from_wide(value);
}

namespace {

Result<std::string> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  const HRESULT hr = ::SHGetKnownFolderPath(id, 0, nullptr, &path);
  if (FAILED(hr)) {
    if (path) ::CoTaskMemFree(path);
    return win32::error(static_cast<DWORD>(HRESULT_CODE(hr)));
  }
  std::string out = win32::from_wide(path);
  ::CoTaskMemFree(path);
  return out;
}

}  // namespace

Result<std::string> Win32Environment::roaming_app_data() { return known_folder(FOLDERID_RoamingAppData); }
Result<std::string> Win32Environment::local_app_data() { return known_folder(FOLDERID_LocalAppData); }
Result<std::string> Win32Environment::user_profile() { return known_folder(FOLDERID_Profile); }

Result<std::string> Win32Environment::windows_folder() {
  wchar_t buf[MAX_PATH];
  const UINT n = ::GetWindowsDirectoryW(buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return win32::last_error();
  return win32::from_wide(std::wstring_view(buf, n));
}

Result<std::string> Win32Environment::temp_path() {
  // GetTempPath2W exists from Windows 11 and late Windows 10 updates; look it
  // up at run time and fall back to GetTempPathW.
  using TempPathFn = DWORD(WINAPI*)(DWORD, LPWSTR);
  static const TempPathFn temp_path2 = reinterpret_cast<TempPathFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = temp_path2 ? temp_path2(MAX_PATH + 1, buf) : ::GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return win32::last_error();
  return win32::from_wide(std::wstring_view(buf, n));
}

std::chrono::system_clock::time_point Win32Clock::utc_now() { return std::chrono::system_clock::now(); }

uint64_t Win32Clock::filetime_now() {
  FILETIME ft;
  ::GetSystemTimePreciseAsFileTime(&ft);
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::chrono::steady_clock::time_point Win32Clock::monotonic_now() { return std::chrono::steady_clock::now(); }
void Win32Clock::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::string Win32UuidGenerator::new_uuid_v4() {
  std::array<uint8_t, 16> bytes{};
  if (!fill_random_bytes(bytes.data(), bytes.size())) throw std::runtime_error("no random source for identifiers");
  return format_uuid_v4(bytes);
}

Result<std::vector<std::string>> Win32NameResolver::resolve(const std::string& host_and_port) {
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
  auto parsed = parse_host_and_port(host_and_port);
  if (!parsed) return parsed.error();
  addrinfoW hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfoW* list = nullptr;
  const std::wstring host = win32::to_wide(parsed->host);
  const std::wstring port = std::to_wstring(parsed->port);
  const int rc = ::GetAddrInfoW(host.c_str(), port.c_str(), &hints, &list);
  if (rc != 0) return win32::error(static_cast<DWORD>(rc));
  std::vector<std::string> out;
  for (const addrinfoW* a = list; a; a = a->ai_next) {
    wchar_t text[INET6_ADDRSTRLEN + 16];
    DWORD len = static_cast<DWORD>(std::size(text));
    if (::WSAAddressToStringW(a->ai_addr, static_cast<DWORD>(a->ai_addrlen), nullptr, text, &len) == 0) {
      out.push_back(win32::from_wide(text));
    }
  }
  ::FreeAddrInfoW(list);
  return out;
}

}  // namespace qb
