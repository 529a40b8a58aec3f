#include "platform/program_location.h"

#include <unistd.h>

#include <string>

namespace qb {

std::optional<std::filesystem::path> running_program_folder() {
  // readlink does not say whether it cut the name short, so the buffer
  // grows until the answer leaves room to spare.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
    if (n <= 0) return std::nullopt;
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      break;
    }
    if (target.size() >= (1u << 16)) return std::nullopt;
    target.resize(target.size() * 2);
  }
  // A program file replaced since the start reads "name (deleted)"; its
  // folder is still the one the program ran from.
  const std::filesystem::path path(target);
  if (!path.is_absolute() || !path.has_parent_path()) return std::nullopt;
  return path.parent_path();
}

}  // namespace qb
