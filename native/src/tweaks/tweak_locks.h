#pragma once
// One lock per catalogue tweak. Whoever changes a tweak's registry value
// holds its lock for the whole change, and a single apply or restore holds
// it until its history row is written as well: two changes of one tweak
// then never interleave, so each row's previous value is the value the row
// before it left, and the newest row is what the machine holds.
//
// Order: a tweak's lock is taken before the `db` lock, never while holding it.
#include <mutex>
#include <string_view>

namespace qb {

std::unique_lock<std::mutex> lock_tweak(std::string_view tweak_id);

}  // namespace qb
