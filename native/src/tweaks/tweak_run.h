#pragma once
// The rules of every run of several tweaks: a profile's apply and a
// restore point's put-back here, and the pages' own runs in the front end
// (src/features/tweaks/runPlan.ts), held together by one table of cases
// both sides read (native/tests/data/tweak_runs/run_rules.json):
// - an id the catalogue lacks is counted as unknown and never written;
// - entries that write one registry value cannot all hold at the end: the
//   first that sets a state (writes something other than its Windows
//   default) is kept, or the first when none does; an entry writing other
//   data there is left out, naming the kept one, and one writing the same
//   data (a repeated id) shares the kept one's outcome without a second
//   write;
// - without elevation, an entry that needs administrator rights is left
//   out and counted, not tried;
// - an entry whose value already is what it would write is counted in place
//   and not written, so the history gets no row for a change of nothing;
// - every other entry is written, one after another, and ends applied or
//   failed, or not tried once the history has failed.
// Every entry ends in exactly one of these. An entry written whose history
// row could not be written is also marked unrecorded, and the run does not
// succeed: the registry holds a change the history does not show yet.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tweaks/recorded_run.h"

namespace qb {

enum class RunEntryResult { Applied, InPlace, Unknown, LeftOut, NeedsAdmin, Failed, NotTried };

// One entry of a run: a tweak id and what to write. Without a value the
// tweak's recommended value is written (an apply, judged by what the value
// reads at the end of the run); with one, that value is put back (kNotSet:
// the Windows default), and a write that took counts, whatever the registry
// makes of the text.
struct TweakRunItem {
  std::string id;
  std::optional<std::string> value;
};

struct TweakRunEntry {
  std::string id;
  std::string name;  // the catalogue's, or the id itself for an unknown one
  RunEntryResult result = RunEntryResult::Unknown;
  std::string kept_name;  // LeftOut: the entry whose value the run writes instead
  bool unrecorded = false;  // written, but its history row could not be
  // Writes the same data to the same value as an earlier entry and ends as
  // that one does: one tweak with it, counted once.
  bool shares_write = false;
};

struct TweakRunReport {
  std::vector<TweakRunEntry> entries;
  std::string history_failure;  // why the NotTried entries were not tried
  std::string unrecorded_failure;  // why the unrecorded entries' rows were not written
};

// The counts a reply is made from, with the names its message gives. They
// count tweaks, not entries: entries sharing one write count once, so a
// value put back is one tweak whichever catalogue entries name it.
struct TweakRunCounts {
  int64_t applied = 0;
  int64_t in_place = 0;
  int64_t unknown = 0;
  int64_t left_out = 0;
  int64_t needs_admin = 0;
  int64_t failed = 0;
  int64_t not_tried = 0;
  std::vector<std::string> left_out_names;  // "name (kept other)"
  std::vector<std::string> needs_admin_names;
  std::vector<std::string> not_tried_names;
  std::string history_failure;
  std::vector<std::string> unrecorded_names;  // written, but without their rows
  std::string unrecorded_failure;
};

// Runs `items` by the rules above. `elevated` says whether entries needing
// administrator rights can be written. With `run`, each write is recorded as
// `kind` (a RecordedRun, a row only for a change or a failure); once the
// history fails, the rest are not tried. With `run` the whole run, from the
// reads that plan it to the last row, is under the change lock the run
// holds.
TweakRunReport run_tweak_list(Registry& registry, bool elevated, const std::vector<TweakRunItem>& items,
                              HistoryKind kind, RecordedRun* run = nullptr);

TweakRunCounts count_tweak_run(const TweakRunReport& report);

// "{applied} tweaks {verb}, {failed} failed", then what else happened, each
// kind named: "; 2 already in place; 5 not available in this version; left
// out, as they write the same value: A (kept B); left out, as they need
// administrator rights: C; the history row of E could not be written (why);
// not tried: D (why)". One is "1 tweak".
std::string tweak_run_message(const TweakRunCounts& counts, const char* verb);

// A run succeeded when every entry it could have put in place is, and
// recorded: nothing failed, was left out for rights, was not tried or lacks
// its row.
inline bool tweak_run_succeeded(const TweakRunCounts& c) {
  return c.failed == 0 && c.needs_admin == 0 && c.not_tried == 0 && c.unrecorded_names.empty();
}

}  // namespace qb
