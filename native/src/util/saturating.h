#pragma once
// Sums of sizes that must never wrap: a size read from a tool or a state
// file may be anything up to 2^64-1, and a total that wrapped would report
// a few bytes where there are exabytes. A sum that does not fit stays at
// the largest value.
#include <cstdint>
#include <limits>

namespace qb {

constexpr uint64_t saturating_add(uint64_t a, uint64_t b) {
  return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace qb
