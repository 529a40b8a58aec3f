#include <windows.h>

#include <bcrypt.h>

#include "platform/random_bytes.h"

namespace qb {

Result<void> fill_random_bytes(uint8_t* out, size_t size) {
  // BCryptGenRandom takes a 32-bit length; ask in pieces for anything larger.
  while (size > 0) {
    const ULONG piece = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
    if (::BCryptGenRandom(nullptr, out, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0)
      return make_error("no random source");
    out += piece;
    size -= piece;
  }
  return {};
}

}  // namespace qb
