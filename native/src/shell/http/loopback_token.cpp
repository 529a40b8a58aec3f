/*
 * Makes the loopback token: 32 bytes from the system's random source written as 64 lowercase hex
 * digits, two per byte, high half first.
 */
#include <array>

#include "platform/random_bytes.h"
#include "shell/http/http_host.h"

namespace qb {

Result<std::string> make_loopback_token() {
  std::array<uint8_t, 32> bytes{};
  if (!fill_random_bytes(bytes.data(), bytes.size())) {
    return make_error("no random source for the loopback token");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 0xF];
  }
  return token;
}

}  // namespace qb
