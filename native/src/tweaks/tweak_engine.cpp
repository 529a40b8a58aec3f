#include "tweaks/tweak_engine.h"

#include "tweaks/registry_access.h"

namespace qb {
namespace {

std::string named(const char* before, std::string_view name, const char* after) {
  return std::string(before) + std::string(name) + after;
}

// Reads the value, writes `target` (or deletes the value when `remove`) and
// reads it back. A value that already is the target is left alone: writing
// it again would change nothing, yet would be a change to record.
Result<TweakOutcome> change_value(Registry& registry, const TweakDefinition& tweak, std::string_view target,
                                  bool remove, const BeforeWrite& before_write) {
  TweakOutcome outcome;
  outcome.previous_value = read_tweak_value(registry, tweak);
  if (outcome.previous_value == (remove ? std::string_view(kNotSet) : target)) {
    outcome.new_value = outcome.previous_value;
    outcome.success = true;
    return outcome;
  }
  if (before_write) {
    if (auto allowed = before_write(outcome.previous_value, remove ? std::string(kNotSet) : std::string(target));
        !allowed) {
      return allowed.error();
    }
  }
  Result<void> changed =
      remove ? delete_registry_value(registry, tweak.registry_path, tweak.registry_value_name)
             : write_registry_value(registry, tweak.registry_path, tweak.registry_value_name, tweak.registry_type,
                                    target);
  if (!changed) return changed.error();
  outcome.new_value = read_tweak_value(registry, tweak);
  outcome.success = outcome.new_value == target;
  return outcome;
}

}  // namespace

std::string read_tweak_value(Registry& registry, const TweakDefinition& tweak) {
  Result<std::string> value =
      read_registry_value(registry, tweak.registry_path, tweak.registry_value_name);
  return value ? std::move(*value) : std::string(kNotSet);
}

bool is_tweak_applied(Registry& registry, const TweakDefinition& tweak) {
  return read_tweak_value(registry, tweak) == tweak.recommended_value;
}

Result<TweakOutcome> write_tweak_value(Registry& registry, const TweakDefinition& tweak, std::string_view value,
                                       const BeforeWrite& before_write) {
  return change_value(registry, tweak, value, false, before_write);
}

Result<TweakOutcome> apply_registry_tweak(Registry& registry, const TweakDefinition& tweak,
                                          const BeforeWrite& before_write) {
  Result<TweakOutcome> outcome = write_tweak_value(registry, tweak, tweak.recommended_value, before_write);
  if (!outcome) return outcome;
  if (was_already_at_target(*outcome)) {
    outcome->message = named("Tweak '", tweak.name, "' was already applied; nothing was changed");
    return outcome;
  }
  outcome->message = outcome->success
                         ? named("Tweak '", tweak.name, "' applied")
                         : named("Tweak '", tweak.name, "' written but verification read a different value");
  return outcome;
}

Result<TweakOutcome> restore_tweak_value(Registry& registry, const TweakDefinition& tweak,
                                         const BeforeWrite& before_write) {
  Result<TweakOutcome> outcome =
      change_value(registry, tweak, tweak.original_value, tweak.original_value == kNotSet, before_write);
  if (!outcome) return outcome;
  if (was_already_at_target(*outcome)) {
    outcome->message = named("Tweak '", tweak.name, "' was already at the Windows default; nothing was changed");
    return outcome;
  }
  outcome->message = outcome->success
                         ? named("Tweak '", tweak.name, "' restored to Windows default")
                         : named("Tweak '", tweak.name, "' restore completed with mismatch");
  return outcome;
}

Result<TweakOutcome> write_earlier_value(Registry& registry, const TweakDefinition& tweak, std::string_view earlier,
                                         const BeforeWrite& before_write) {
  Result<TweakOutcome> outcome = change_value(registry, tweak, earlier, earlier == kNotSet, before_write);
  if (!outcome) return outcome;
  const std::string shown = earlier == kNotSet ? std::string("not set") : std::string(earlier);
  if (was_already_at_target(*outcome)) {
    outcome->message =
        named("Tweak '", tweak.name, "' was already at its earlier value (") + shown + "); nothing was changed";
    return outcome;
  }
  outcome->message = outcome->success
                         ? named("Tweak '", tweak.name, "' rolled back to its earlier value (") + shown + ")"
                         : named("Tweak '", tweak.name, "' rollback completed with mismatch");
  return outcome;
}

}  // namespace qb
