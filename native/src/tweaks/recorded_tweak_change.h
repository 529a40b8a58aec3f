#pragma once
// A single apply or restore of a catalogue tweak together with its history
// row: the one call the tweak commands make.
#include <string_view>

#include "tweaks/recorded_run.h"
#include "tweaks/tweak_engine.h"
#include "util/result.h"

namespace qb {

enum class TweakChange { Apply, Restore };

// "Unknown tweak: {id}" for an id the catalogue does not hold.
Error unknown_tweak_error(std::string_view id);

// Applies (writes the recommended value) or restores (brings back the
// Windows default) the tweak `id`, reads it back, and records the outcome
// in the history, as a RecordedRun of one change: when the history cannot
// say what is about to change, nothing is changed. A value read under the
// change lock that already is the target is not written and gets no row;
// the outcome says so (was_already_at_target). Fails when the id is
// unknown, the change lock cannot be had in time (changes_busy_text), the
// history cannot be written (before the change: kHistoryUnavailable; after
// it: kChangeUnrecorded), or the registry write fails (the failed try keeps
// its row).
Result<TweakOutcome> change_tweak_recorded(const TweakWorkplace& place, std::string_view id, TweakChange change);

// Turns off fullscreen optimisations (fullscreen_optimizations.h) as a
// recorded change of that switch, like a single apply: under the change
// lock the text there is read, the same text with SwapEffectUpgradeEnable=0
// written and read back, and the row written. Answers the confirmation naming the earlier text;
// fails as change_tweak_recorded does, and when the text read back is not
// the one written.
Result<std::string> disable_fullscreen_optimizations_recorded(const TweakWorkplace& place);

// Rolls the tweak `id` back to the value the history row `history_id`
// found before its change (removing the value when there was none), reads
// it back and records a rollback row, as a RecordedRun. Fails when the
// id is unknown, the row is not a successful change of that tweak, the row
// was already rolled back ("Nothing was changed: ... was already rolled
// back"), or the registry write fails. Besides the catalogue's, the
// fullscreen switch's rows roll back too.
Result<TweakOutcome> roll_back_history_row(const TweakWorkplace& place, std::string_view id,
                                           std::string_view history_id);

}  // namespace qb
