#pragma once
// The fixed list of registry tweaks. Callers rely on its order: listings,
// restore-point snapshots and recommendations all follow it.
#include <optional>
#include <string_view>
#include <vector>

#include "tweaks/tweak_definition.h"

namespace qb {

// The 35 entries, always in the same order. Built once, on first use; a
// caller that reorders or drops entries works on its own copy.
const std::vector<TweakDefinition>& registry_tweak_catalog();

// Exact, case-sensitive match on `id`; no trimming.
std::optional<TweakDefinition> find_tweak(std::string_view id);

// Whether `tweak` is the entry that speaks for the registry value it writes.
// "keyboard-reset" and "keyboard-repeat-delay" both write KeyboardDelay (and
// "mouse-reset" and "mouse-sensitivity" both MouseSensitivity): the value
// holds one of their recommendations at a time, so counting both as wanted
// leaves one always missing. The entry that recommends a change from the
// Windows default speaks; a reset, which only puts the default back, does
// not. Between two alike the first in catalogue order speaks. Keys and
// value names compare without regard to ASCII case, as the registry does.
bool speaks_for_its_value(const TweakDefinition& tweak);

// Mouse and keyboard settings: a person's choice, never an optimisation
// the program recommends.
inline constexpr std::string_view kInputCategory = "input";

}  // namespace qb
