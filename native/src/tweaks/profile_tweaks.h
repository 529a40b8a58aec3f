#pragma once
// The tweak list a profile stores and the batch apply of that list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "tweaks/optimisation_history.h"
#include "util/json_record.h"

namespace qb {

// Compact JSON array of the ids as given: order and duplicates kept,
// nothing checked against the catalogue.
std::string tweak_ids_text(const std::vector<std::string>& ids);

// The stored list; anything but a JSON array of strings reads as empty,
// since the text may have been edited outside the program.
std::vector<std::string> parse_tweak_ids(std::string_view text);

struct ProfileApplyCounts {
  int32_t applied = 0;
  int32_t failed = 0;
};

// Applies each id in order with a read-back. Ids outside the catalogue are
// skipped and counted nowhere; a repeated id is applied and counted again.
// When `changes` is given it receives one history entry per tweak tried,
// as a single apply would record it. The caller holds the tweaks' locks
// (lock_tweaks).
ProfileApplyCounts apply_tweak_ids(Registry& registry, const std::vector<std::string>& ids,
                                   std::vector<HistoryEntry>* changes = nullptr);

// The reply of a profile's apply.
template <class Visit>
void each_field(const ProfileApplyCounts& r, Visit&& field) {
  field("applied", r.applied);
  field("failed", r.failed);
  field("message", std::to_string(r.applied) + " tweaks applied, " + std::to_string(r.failed) + " failed");
  field("success", r.failed == 0);
}

}  // namespace qb
