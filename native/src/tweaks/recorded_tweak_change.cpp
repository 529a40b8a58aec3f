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
  // gets no row, as every change of nothing.
  Result<TweakOutcome> outcome = single_change_result(run->change(
      tweak, HistoryKind::Applied,
      [&](const BeforeWrite& before_write) { return apply_registry_tweak(registry, tweak, before_write); }));
  if (!outcome) return outcome.error();
  if (!outcome->success) return Error(outcome->message);
  return fullscreen_switch_confirmation(outcome->previous_value);
}

namespace {

std::string shown_value(const std::string& value) { return value == kNotSet ? std::string("not set") : value; }

bool stored_flag(const json& value) {
  return value.is_boolean() ? value.get<bool>() : value.is_number() && value.get<int64_t>() != 0;
}

// The value the row found before its change, or why it cannot be rolled
// back to. Read under the change lock: a rollback of the row that another
// tab or process made meanwhile is seen, and this one refused.
Result<std::string> earlier_value(Database& db, const TweakDefinition& tweak, std::string_view history_id) {
  Result<std::vector<json>> rows = db.query_rows(
      "SELECT previous_value, new_value, success FROM optimisation_history WHERE id = ?1 AND tweak_id = ?2",
      {std::string(history_id), std::string(tweak.id)});
  if (!rows) return rows.error();
  if (rows->empty()) return Error("No history entry " + echoed_name(history_id) + " for tweak " + echoed_name(tweak.id));
  const json& row = rows->front();
  if (!stored_flag(row["success"])) return Error("A change that did not go through has nothing to roll back");
  if (!row["previous_value"].is_string()) return Error("The history entry holds no earlier value");
  // Rolled back once, the row's change is undone: a second rollback would
  // undo whatever came after it instead.
  Result<std::vector<json>> undone = db.query_rows(
      "SELECT 1 AS undone FROM optimisation_history WHERE undoes_id = ?1 AND rolled_back = 1 AND success = 1 LIMIT 1",
      {std::string(history_id)});
  if (!undone) return undone.error();
  if (!undone->empty()) {
    const std::string previous = row["previous_value"].get<std::string>();
    const std::string changed_to =
        row["new_value"].is_string() ? row["new_value"].get<std::string>() : std::string(kNotSet);
    return Error("Nothing was changed: this change of " + std::string(tweak.name) + " (" + shown_value(previous) +
                 " → " + shown_value(changed_to) + ") was already rolled back");
  }
  return row["previous_value"].get<std::string>();
}

}  // namespace

Result<TweakOutcome> roll_back_history_row(const TweakWorkplace& place, std::string_view id,
                                           std::string_view history_id) {
  const std::optional<TweakDefinition> tweak = find_recorded_tweak(id);
  if (!tweak) return unknown_tweak_error(id);
  Result<RecordedRun> run = RecordedRun::open(place);
  if (!run) return run.error();
  Result<std::string> earlier = earlier_value(run->database(), *tweak, history_id);
  if (!earlier) return earlier.error();
  Registry& registry = *place.machine.registry;
  return single_change_result(run->change(
      *tweak, HistoryKind::RolledBack,
      [&](const BeforeWrite& before_write) { return write_earlier_value(registry, *tweak, *earlier, before_write); },
      history_id));
}

}  // namespace qb
