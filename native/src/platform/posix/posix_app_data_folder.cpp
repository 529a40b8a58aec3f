#include <cstdlib>

#include "platform/app_data_folder.h"

namespace qb {

std::optional<std::filesystem::path> roaming_app_data_folder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg);
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share";
  return std::nullopt;
}

}  // namespace qb
