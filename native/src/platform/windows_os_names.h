#pragma once
// The operating system's names as Windows keeps them under
// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion. Windows 11 still says
// "Windows 10" in ProductName; the build number tells them apart.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace qb {

inline constexpr uint64_t kFirstWindows11Build = 22000;

struct WindowsVersionValues {
  std::optional<std::string> product_name;          // "ProductName"
  std::optional<std::string> current_build_number;  // "CurrentBuildNumber"
  std::optional<uint32_t> current_major_version;    // "CurrentMajorVersionNumber"
};

struct WindowsOsNames {
  std::optional<std::string> long_name;  // none without a ProductName
  std::string version;                   // "{major} ({build})"
  std::optional<std::string> kernel;     // the build text; none when unreadable
};

WindowsOsNames windows_os_names(const WindowsVersionValues& values);

// Reads the three values (strings of type 1, 2 or 7; the DWORD of 4 bytes).
WindowsVersionValues read_windows_version_values(Registry& registry);

}  // namespace qb
