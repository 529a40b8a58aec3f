#pragma once
// Applying and restoring one catalogue tweak with a read-back check.
#include <functional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "tweaks/tweak_definition.h"
#include "util/json_record.h"
#include "util/result.h"

namespace qb {

struct TweakOutcome {
  std::string previous_value;  // read before the change; kNotSet when unreadable
  std::string new_value;       // read back after the change, whatever was found
  std::string message;
  bool success = false;  // new_value equals the target exactly
};

// Called once the value before a change has been read and just before the
// registry is written, with that value and the value about to be written
// (kNotSet for a removal). A failure stops the change: nothing is written,
// and the failure is the change's result. The history uses it to say what is
// about to change before it changes.
using BeforeWrite = std::function<Result<void>(const std::string& previous, const std::string& target)>;

// The reply of the single apply and restore commands.
template <class Visit>
void each_field(const TweakOutcome& r, Visit&& field) {
  field("message", r.message);
  field("newValue", r.new_value);
  field("previousValue", r.previous_value);
  field("success", r.success);
}

// True for the outcome of a change that found the value already at its
// target and wrote nothing. A write that took always moves the value, so
// an outcome that succeeded without moving it is this one.
inline bool was_already_at_target(const TweakOutcome& outcome) {
  return outcome.success && outcome.previous_value == outcome.new_value;
}

// The current value as text, kNotSet when it cannot be read.
std::string read_tweak_value(Registry& registry, const TweakDefinition& tweak);

// True when the value read equals recommended_value byte for byte ("38" and
// "038" differ); any failure to read counts as not applied.
bool is_tweak_applied(Registry& registry, const TweakDefinition& tweak);

// Each change below reads the value first; one that already is the target
// is not written (and `before_write` is not called): the outcome then has
// the value as both previous and new value, success true, and a message
// saying nothing was changed.

// Writes `value` as the tweak's registry type, read before and after: the
// outcome's success tells whether the value read back is `value`, and it
// carries no message. Fails only when the write fails.
Result<TweakOutcome> write_tweak_value(Registry& registry, const TweakDefinition& tweak, std::string_view value,
                                       const BeforeWrite& before_write = {});

// Writes recommended_value and reads it back. Fails only when the write
// fails; a change that does not hold is an outcome with success false.
Result<TweakOutcome> apply_registry_tweak(Registry& registry, const TweakDefinition& tweak,
                                          const BeforeWrite& before_write = {});

// Brings the value back to original_value, deleting it when Windows keeps
// none (kNotSet). Fails only when the write or deletion fails.
Result<TweakOutcome> restore_tweak_value(Registry& registry, const TweakDefinition& tweak,
                                         const BeforeWrite& before_write = {});

// Puts back `earlier`, a value this tweak held before (as a history row
// recorded it), deleting the value when it was kNotSet. Fails only when the
// write or deletion fails.
Result<TweakOutcome> write_earlier_value(Registry& registry, const TweakDefinition& tweak, std::string_view earlier,
                                         const BeforeWrite& before_write = {});

}  // namespace qb
