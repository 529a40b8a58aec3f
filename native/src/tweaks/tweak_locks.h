#pragma once
// One lock per catalogue tweak. Whoever changes a tweak's registry value
// holds its lock for the whole change, and a single apply or restore holds
// it until its history row is written as well: two changes of one tweak
// then never interleave, so each row's previous value is the value the row
// before it left, and the newest row is what the machine holds.
//
// Order: a tweak's lock is taken before the `db` lock, never while holding it.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

std::unique_lock<std::mutex> lock_tweak(std::string_view tweak_id);

// The locks of every catalogue tweak among `ids` (others are skipped, a
// repeat is locked once), taken in one fixed order so that two batches
// never wait on each other crosswise. A batch takes them all before `db`.
std::vector<std::unique_lock<std::mutex>> lock_tweaks(const std::vector<std::string>& ids);

}  // namespace qb
