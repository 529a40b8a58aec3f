#pragma once
// The operating system's cryptographic random source.
#include <cstddef>
#include <cstdint>

#include "util/result.h"

namespace qb {

// Fills `size` bytes at `out`. Fails only when the system has no random
// source at all; then `out` holds nothing usable.
Result<void> fill_random_bytes(uint8_t* out, size_t size);

}  // namespace qb
