#pragma once
// The restore-point snapshot: every catalogue tweak's value as read at one
// moment, stored as compact JSON text [{"id":...,"value":...}, ...] in
// catalogue order, and written back later.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "tweaks/optimisation_history.h"
#include "util/json_record.h"

namespace qb {

struct TweakSnapshotItem {
  std::string id;
  std::string value;
};

// Reads every catalogue tweak now; a value that cannot be read is kNotSet.
std::vector<TweakSnapshotItem> take_tweak_snapshot(Registry& registry);

std::string tweak_snapshot_text(const std::vector<TweakSnapshotItem>& items);

// The stored text may have been edited outside the program: anything but a
// JSON array reads as no items; an element without a string id gets the
// empty id (which no tweak has), one without a string value kNotSet.
std::vector<TweakSnapshotItem> parse_tweak_snapshot(std::string_view text);

struct SnapshotRestoreCounts {
  uint64_t restored = 0;
  uint64_t failed = 0;
};

// Puts each recorded value back. Ids outside the catalogue are skipped and
// counted nowhere. A recorded kNotSet restores the Windows default (with a
// read-back); any other value is written as recorded. When `changes` is
// given, it receives a history entry for every tweak whose value changed
// and for every one that failed; a tweak that already held its value is
// left out, as nothing was changed. The caller holds the tweaks' locks
// (lock_tweaks).
SnapshotRestoreCounts restore_tweak_snapshot(Registry& registry,
                                             const std::vector<TweakSnapshotItem>& items,
                                             std::vector<HistoryEntry>* changes = nullptr);

// The reply of a restore from a point.
template <class Visit>
void each_field(const SnapshotRestoreCounts& r, Visit&& field) {
  field("failed", r.failed);
  field("message", std::to_string(r.restored) + " tweaks restored, " + std::to_string(r.failed) + " failed");
  field("restored", r.restored);
  field("success", r.failed == 0);
}

}  // namespace qb
