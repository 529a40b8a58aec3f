#pragma once
// The tweak list a profile stores and the batch apply of that list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "tweaks/recorded_run.h"
#include "tweaks/tweak_run.h"
#include "util/json_record.h"

namespace qb {

// Compact JSON array of the ids as given: order and duplicates kept,
// nothing checked against the catalogue.
std::string tweak_ids_text(const std::vector<std::string>& ids);

// The stored list; anything but a JSON array of strings reads as empty,
// since the text may have been edited outside the program.
std::vector<std::string> parse_tweak_ids(std::string_view text);

// The counts of a profile's apply (tweak_run.h).
struct ProfileApplyCounts : TweakRunCounts {};

// Applies each id in order by the run rules of tweak_run.h: ids outside the
// catalogue are counted as unknown, a repeated id shares its first
// occurrence's outcome, of two entries writing one value the one that sets
// a state is applied, entries needing rights the process lacks are left out,
// and entries already at their recommended value are counted in place and
// not written. An apply counts when its value still holds its recommended
// value at the end of the run. With `run`, each change is recorded (a
// RecordedRun, which holds the change lock throughout); once the history
// fails, the rest are not tried, and a change whose row could not be written
// is named.
ProfileApplyCounts apply_tweak_ids(Registry& registry, bool elevated, const std::vector<std::string>& ids,
                                   RecordedRun* run = nullptr);

// The reply of a profile's apply: the message names what was found in
// place, left out, left without its row and not tried, and success needs no
// failure, no entry left out for rights, no missing row and none not tried.
std::string profile_apply_message(const ProfileApplyCounts& counts);

template <class Visit>
void each_field(const ProfileApplyCounts& r, Visit&& field) {
  field("applied", r.applied);
  field("failed", r.failed);
  field("inPlace", r.in_place);
  field("leftOut", r.left_out);
  field("message", profile_apply_message(r));
  field("needsAdmin", r.needs_admin);
  field("notTried", r.not_tried);
  field("success", tweak_run_succeeded(r));
  field("unknown", r.unknown);
}

}  // namespace qb
