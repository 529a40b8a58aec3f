#include <malloc.h>

#include "platform/free_memory.h"

namespace qb {

void release_free_memory() { ::_heapmin(); }

// The process heap already takes blocks of this size from the system on
// their own and gives them back when freed.
void give_large_blocks_back_at_once() {}

}  // namespace qb
