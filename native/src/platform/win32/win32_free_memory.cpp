#include <malloc.h>

#include "platform/free_memory.h"

namespace qb {

void release_free_memory() { ::_heapmin(); }

}  // namespace qb
