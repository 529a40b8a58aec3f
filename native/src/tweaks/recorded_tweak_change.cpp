#include "tweaks/recorded_tweak_change.h"

#include <optional>
#include <string>

#include "tweaks/fullscreen_optimizations.h"
#include "tweaks/recorded_run.h"
#include "tweaks/tweak_catalog.h"
#include "util/name_text.h"

namespace qb {

Error unknown_tweak_error(std::string_view id) { return Error("Unknown tweak: " + echoed_name(id)); }

namespace {

// A tweak whose rows can be rolled back: a catalogue entry, or the
// fullscreen switch, which is recorded without being one.
std::optional<TweakDefinition> find_recorded_tweak(std::string_view id) {
  if (id == kFullscreenSwitchId) return fullscreen_switch_tweak();
  return find_tweak(id);
}

}  // namespace

Result<TweakOutcome> change_tweak_recorded(const TweakWorkplace& place, std::string_view id, TweakChange change) {
  const std::optional<TweakDefinition> tweak = find_tweak(id);
  if (!tweak) return unknown_tweak_error(id);
  const HistoryKind kind = change == TweakChange::Apply ? HistoryKind::Applied : HistoryKind::RolledBack;
  Result<RecordedRun> run = RecordedRun::open(place);
  if (!run) return run.error();
  Registry& registry = *place.machine.registry;
  // A refused write is a change that was tried: it gets its failed row, and
  // the command still fails with the registry's text.
  return single_change_result(run->change(*tweak, kind, [&](const BeforeWrite& before_write) {
    return change == TweakChange::Apply ? apply_registry_tweak(registry, *tweak, before_write)
                                        : restore_tweak_value(registry, *tweak, before_write);
  }));
}

Result<std::string> disable_fullscreen_optimizations_recorded(const TweakWorkplace& place) {
  // Opened before the read: the value to write is made from the text there,
  // which no other change may replace until this one's row is written.
  Result<RecordedRun> run = RecordedRun::open(place);
  if (!run) return run.error();
  Registry& registry = *place.machine.registry;
  // Windows keeps other DirectX choices in the same text; only the one pair
  // changes, so the value to write is made from the value there now.
  const std::string previous = read_tweak_value(registry, fullscreen_switch_tweak());
  const std::string target = with_swap_effect_upgrade_disabled(previous == kNotSet ? "" : previous);
  const TweakDefinition tweak = fullscreen_switch_tweak(target);
  // Confirmed again while already off, the switch changes nothing and
  // gets no row: a row of nothing would stand beside the real change, and
  // rolling it back would undo nothing.
  Result<TweakOutcome> outcome = single_change_result(run->change(
      tweak, HistoryKind::Applied,
      [&](const BeforeWrite& before_write) { return apply_registry_tweak(registry, tweak, before_write); },
      RowFor::ChangeOrFailure));
  if (!outcome) return outcome.error();
  if (!outcome->success) return Error(outcome->message);
  return fullscreen_switch_confirmation(outcome->previous_value);
}

namespace {

// The value the row found before its change, or why it cannot be rolled
// back to.
Result<std::string> earlier_value(PoisonMutex<Database>& db, std::string_view id, std::string_view history_id) {
  auto guard = db.lock();
  if (!guard) return guard.error();
  Result<std::vector<json>> rows = (*guard)->query_rows(
      "SELECT previous_value, success FROM optimisation_history WHERE id = ?1 AND tweak_id = ?2",
      {std::string(history_id), std::string(id)});
  if (!rows) return rows.error();
  if (rows->empty()) return Error("No history entry " + echoed_name(history_id) + " for tweak " + echoed_name(id));
  const json& row = rows->front();
  const json& success = row["success"];
  const bool succeeded = success.is_boolean() ? success.get<bool>() : success.is_number() && success.get<int64_t>() != 0;
  if (!succeeded) return Error("A change that did not go through has nothing to roll back");
  if (!row["previous_value"].is_string()) return Error("The history entry holds no earlier value");
  return row["previous_value"].get<std::string>();
}

}  // namespace

Result<TweakOutcome> roll_back_history_row(const TweakWorkplace& place, std::string_view id,
                                           std::string_view history_id) {
  const std::optional<TweakDefinition> tweak = find_recorded_tweak(id);
  if (!tweak) return unknown_tweak_error(id);
  // A stored row never changes, so the earlier value may be read before
  // the run; then it is written as every recorded change is: no rollback
  // without its row.
  Result<std::string> earlier = earlier_value(place.db, tweak->id, history_id);
  if (!earlier) return earlier.error();
  Result<RecordedRun> run = RecordedRun::open(place);
  if (!run) return run.error();
  Registry& registry = *place.machine.registry;
  return single_change_result(run->change(
      *tweak, HistoryKind::RolledBack,
      [&](const BeforeWrite& before_write) { return write_earlier_value(registry, *tweak, *earlier, before_write); },
      RowFor::EveryTry, history_id));
}

}  // namespace qb
