#pragma once
// The tweak list a profile stores and the batch apply of that list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "tweaks/recorded_run.h"
#include "util/json_record.h"

namespace qb {

// Compact JSON array of the ids as given: order and duplicates kept,
// nothing checked against the catalogue.
std::string tweak_ids_text(const std::vector<std::string>& ids);

// The stored list; anything but a JSON array of strings reads as empty,
// since the text may have been edited outside the program.
std::vector<std::string> parse_tweak_ids(std::string_view text);

// An entry of a run that was not applied because another entry of the same
// run writes the same registry value with another value.
struct LeftOutTweak {
  std::string name;
  std::string kept_name;  // the entry whose value the run writes instead
};

struct ProfileApplyCounts {
  int32_t applied = 0;
  int32_t failed = 0;
  std::vector<LeftOutTweak> left_out;
  // Names of the entries not tried because the history failed first, and
  // that failure.
  std::vector<std::string> not_tried;
  std::string history_failure;
  // Names of the entries changed whose rows could not be written, and why.
  std::vector<std::string> unrecorded;
  std::string unrecorded_failure;
};

// Applies each id in order. Ids outside the catalogue are skipped and
// counted nowhere; a repeated id is applied and counted again. Of the
// entries that write one registry value, only one can be what the value
// says at the end: the run applies the first that sets a state (a reset,
// whose value is the Windows default, is an action, not a state), or the
// first of them when none does, and leaves the others out. The counts come from the values read back at the end of the run: an
// entry counts as applied when its value then holds its recommended value
// and its write was not refused.
// With `run`, each change is recorded (a RecordedRun); once the history
// fails, the rest are not tried; a change whose row could not be written
// is named in `unrecorded`. The run holds the change lock throughout.
ProfileApplyCounts apply_tweak_ids(Registry& registry, const std::vector<std::string>& ids,
                                   RecordedRun* run = nullptr);

// The reply of a profile's apply: the message names what was left out, what
// has no row and what was not tried, and success needs none of them nor a
// failure.
std::string profile_apply_message(const ProfileApplyCounts& counts);

template <class Visit>
void each_field(const ProfileApplyCounts& r, Visit&& field) {
  field("applied", r.applied);
  field("failed", r.failed);
  field("message", profile_apply_message(r));
  field("success", r.failed == 0 && r.not_tried.empty() && r.unrecorded.empty());
}

}  // namespace qb
