#include "tweaks/recorded_tweak_change.h"

#include <optional>
#include <string>

#include "tweaks/optimisation_history.h"
#include "tweaks/tweak_catalog.h"

namespace qb {

Error unknown_tweak_error(std::string_view id) { return Error("Unknown tweak: " + std::string(id)); }

Result<TweakOutcome> change_tweak_recorded(const TweakWorkplace& place, std::string_view id, TweakChange change) {
  const std::optional<TweakDefinition> tweak = find_tweak(id);
  if (!tweak) return unknown_tweak_error(id);
  Result<TweakOutcome> outcome = change == TweakChange::Apply ? apply_registry_tweak(*place.machine.registry, *tweak)
                                                              : restore_tweak_value(*place.machine.registry, *tweak);
  if (!outcome) return outcome.error();
  const HistoryKind kind = change == TweakChange::Apply ? HistoryKind::Applied : HistoryKind::RolledBack;
  if (auto recorded = record_tweak_change(place.db, place.machine, place.console, *tweak, *outcome, kind); !recorded)
    return recorded.error();
  return outcome;
}

}  // namespace qb
