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
  Result<TweakOutcome> outcome = change == TweakChange::Apply ? apply_registry_tweak(*place.machine.registry, *tweak)
                                                              : restore_tweak_value(*place.machine.registry, *tweak);
  const HistoryKind kind = change == TweakChange::Apply ? HistoryKind::Applied : HistoryKind::RolledBack;
  // A refused write is a change that was tried: it gets its failed row,
  // and the command still fails with the registry's text.
  const HistoryEntry entry = history_entry(*place.machine.registry, *tweak, outcome, kind);
  if (auto recorded = record_tweak_change(place.db, place.machine, place.console, *tweak, entry.outcome, kind);
      !recorded)
    return recorded.error();
  return outcome;
}

}  // namespace qb
