#include "platform/program_location.h"

#include <windows.h>

#include <string>

namespace qb {

std::optional<std::filesystem::path> running_program_folder() {
  // GetModuleFileNameW cuts a long path short without failing; the buffer
  // grows until the answer fits with room to spare.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return std::nullopt;
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    if (name.size() >= 32768) return std::nullopt;
    name.resize(name.size() * 2);
  }
  const std::filesystem::path path(name);
  if (!path.has_parent_path()) return std::nullopt;
  return path.parent_path();
}

}  // namespace qb
