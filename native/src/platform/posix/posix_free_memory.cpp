#include "platform/free_memory.h"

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

}  // namespace qb
