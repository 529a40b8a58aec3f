#pragma once
// Memory the program freed goes back to the allocator, which keeps much of
// it for later; after a burst of large buffers (answers of a few hundred
// kilobytes each, by the hundred) the process would go on holding it.

namespace qb {

// Hands the allocator's unused memory back to the system. Costs a walk over
// the heap: for after a burst, not for every free.
void release_free_memory();

// From now on every block of a few hundred kilobytes or more is taken from
// the system on its own and given back the moment it is freed. For a
// process that makes such blocks by the thousand on several threads (the
// loopback server's answers): left to itself the allocator soon keeps them
// in its heaps, where freed ones stay with the process between live ones.
void give_large_blocks_back_at_once();

}  // namespace qb
