#pragma once
// The restore-point snapshot: every catalogue tweak's value as read at one
// moment, stored as compact JSON text [{"id":...,"value":...}, ...] in
// catalogue order, and written back later.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "tweaks/recorded_run.h"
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
  uint64_t not_tried = 0;
  std::string history_failure;  // why those were not tried
  // Names of the tweaks put back whose rows could not be written, and why.
  std::vector<std::string> unrecorded;
  std::string unrecorded_failure;
};

// Puts each recorded value back. Ids outside the catalogue are skipped and
// counted nowhere. A recorded kNotSet restores the Windows default (with a
// read-back); any other value is written as recorded. With `run`, each
// change is recorded (a RecordedRun): a tweak whose value changed or whose
// write failed gets its row of the kind Restored, one that already held its
// value none, as nothing was changed; once the history fails, the rest are
// not tried and counted in `not_tried`; one whose row could not be written
// is named in `unrecorded`. The run holds the change lock throughout.
SnapshotRestoreCounts restore_tweak_snapshot(Registry& registry,
                                             const std::vector<TweakSnapshotItem>& items,
                                             RecordedRun* run = nullptr);

// The reply of a restore from a point: the message names the tweaks whose
// rows could not be written and says how many were not tried, and why;
// success needs none of either.
std::string snapshot_restore_message(const SnapshotRestoreCounts& counts);

template <class Visit>
void each_field(const SnapshotRestoreCounts& r, Visit&& field) {
  field("failed", r.failed);
  field("message", snapshot_restore_message(r));
  field("restored", r.restored);
  field("success", r.failed == 0 && r.not_tried == 0 && r.unrecorded.empty());
}

}  // namespace qb
