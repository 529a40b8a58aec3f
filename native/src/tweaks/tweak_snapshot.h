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
#include "tweaks/tweak_run.h"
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

// The counts of a put-back from a snapshot (tweak_run.h): `applied` is the
// number restored.
struct SnapshotRestoreCounts : TweakRunCounts {};

// Puts each recorded value back by the run rules of tweak_run.h: ids
// outside the catalogue are counted as unknown, a value already as recorded
// is counted in place and not written, entries needing rights the process
// lacks are left out. A recorded kNotSet restores the Windows default (with
// a read-back); any other value is written as recorded, and a write that
// took counts as restored. With `run`, each change is recorded (a
// RecordedRun): a tweak whose value changed or whose write failed gets its
// row of the kind Restored; once the history fails, the rest are not tried,
// and one whose row could not be written is named. The run holds the change
// lock throughout.
SnapshotRestoreCounts restore_tweak_snapshot(Registry& registry, bool elevated,
                                             const std::vector<TweakSnapshotItem>& items,
                                             RecordedRun* run = nullptr);

// The reply of a restore from a point: the message names what was in
// place, left out, left without its row and not tried, and success needs no
// failure, no entry left out for rights, no missing row and none not tried.
std::string snapshot_restore_message(const SnapshotRestoreCounts& counts);

template <class Visit>
void each_field(const SnapshotRestoreCounts& r, Visit&& field) {
  field("failed", r.failed);
  field("inPlace", r.in_place);
  field("leftOut", r.left_out);
  field("message", snapshot_restore_message(r));
  field("needsAdmin", r.needs_admin);
  field("notTried", r.not_tried);
  field("restored", r.applied);
  field("success", tweak_run_succeeded(r));
  field("unknown", r.unknown);
}

}  // namespace qb
