#include "platform/regular_file.h"

namespace qb {

std::string not_regular_file_text(const std::string& shown) {
  return shown + " is not a regular file";
}

std::string file_too_large_text(const std::string& shown, uint64_t max_bytes) {
  return shown + " is larger than " + std::to_string(max_bytes) + " bytes";
}

}  // namespace qb
