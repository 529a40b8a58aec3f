#include "platform/free_memory.h"

// For __GLIBC__: it is defined by the C library's own headers, so without
// one included first the test below is always false and nothing is done.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qb {

void release_free_memory() {
#if defined(__GLIBC__)
  // Every arena, not only the main one: the buffers are made and freed on
  // other threads than the main one.
  ::malloc_trim(0);
#endif
}

void give_large_blocks_back_at_once() {
#if defined(__GLIBC__)
  // Set once, the threshold stays: otherwise glibc raises it to the size of
  // each mapped block freed, and a megabyte answer freed once sends every
  // later one into the heaps. Freed heap memory above this is also trimmed
  // at once rather than past twice the raised threshold.
  constexpr int kLargeBlock = 256 * 1024;
  ::mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  ::mallopt(M_TRIM_THRESHOLD, kLargeBlock);
#endif
}

}  // namespace qb
