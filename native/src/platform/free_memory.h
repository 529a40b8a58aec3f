#pragma once
// Memory the program freed goes back to the allocator, which keeps much of
// it for later; after a burst of large buffers (answers of a few hundred
// kilobytes each, by the hundred) the process would go on holding it.

namespace qb {

// Hands the allocator's unused memory back to the system. Costs a walk over
// the heap: for after a burst, not for every free.
void release_free_memory();

}  // namespace qb
