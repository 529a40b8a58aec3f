/*
 * Fills the buffer from getrandom, retrying on interrupts and short reads. If getrandom fails
 * outright, the whole buffer is read again from /dev/urandom; an error results only if that also
 * falls short.
 */
#include <sys/random.h>

#include <cerrno>
#include <fstream>

#include "platform/random_bytes.h"

namespace qb {

Result<void> fill_random_bytes(uint8_t* out, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::getrandom(out + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<size_t>(n);
  }
  if (got == size) return {};
  // Kernels without getrandom still have the device.
  std::ifstream in("/dev/urandom", std::ios::binary);
  in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) return make_error("no random source");
  return {};
}

}  // namespace qb
