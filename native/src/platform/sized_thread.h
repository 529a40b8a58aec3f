#pragma once
// A thread with a stack size of the caller's choosing, for work that needs
// more stack than the system's default thread gets.
#include <cstddef>
#include <functional>

#include "util/result.h"

namespace qb {

// Runs `body` on a new thread with a stack of `stack_bytes` and the name
// `name` (at most 15 characters show), and waits for it to end. Fails
// without running `body` when the thread cannot be created.
// REQUIRES: `body` does not throw.
Result<void> run_on_sized_thread(size_t stack_bytes, const char* name, const std::function<void()>& body);

}  // namespace qb
