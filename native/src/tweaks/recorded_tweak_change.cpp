#include "tweaks/recorded_tweak_change.h"

#include <optional>
#include <string>

#include "tweaks/optimisation_history.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_locks.h"
#include "util/name_text.h"

namespace qb {

Error unknown_tweak_error(std::string_view id) { return Error("Unknown tweak: " + echoed_name(id)); }

Result<TweakOutcome> change_tweak_recorded(const TweakWorkplace& place, std::string_view id, TweakChange change) {
  const std::optional<TweakDefinition> tweak = find_tweak(id);
  if (!tweak) return unknown_tweak_error(id);
  // Held until the row is written: the change and its row are one step.
  const auto tweak_lock = lock_tweak(tweak->id);
  const HistoryKind kind = change == TweakChange::Apply ? HistoryKind::Applied : HistoryKind::RolledBack;
  std::optional<Result<TweakOutcome>> outcome;
  Result<void> recorded = change_with_history(place.db, place.machine, place.console, [&] {
    Registry& registry = *place.machine.registry;
    outcome = change == TweakChange::Apply ? apply_registry_tweak(registry, *tweak)
                                           : restore_tweak_value(registry, *tweak);
    // A refused write is a change that was tried: it gets its failed row,
    // and the command still fails with the registry's text.
    return std::vector<HistoryEntry>{history_entry(registry, *tweak, *outcome, kind)};
  });
  if (!recorded) return recorded.error();
  return std::move(*outcome);
}

}  // namespace qb
