#include "platform/posix/posix_uuid.h"

#include <stdexcept>

#include "platform/random_bytes.h"

namespace qb {

std::string UrandomUuidGenerator::new_uuid_v4() {
  std::array<uint8_t, 16> bytes{};
  // Without a random source an identifier could repeat; that must not pass
  // silently as a fresh id.
  if (!fill_random_bytes(bytes.data(), bytes.size())) throw std::runtime_error("no random source for identifiers");
  return format_uuid_v4(bytes);
}

}  // namespace qb
