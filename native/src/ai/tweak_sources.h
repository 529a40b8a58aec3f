#pragma once
// How the assistant reaches the tweak catalogue and the registry: through
// callables, so a test can hand in a catalogue of its own and the applied
// test can run against any registry.
#include <functional>
#include <vector>

#include "tweaks/tweak_definition.h"

namespace qb {

// The catalogue in catalogue order, as a list of the caller's own.
using TweakCatalogSource = std::function<std::vector<TweakDefinition>()>;

// True when the tweak's registry value equals its recommended value.
using TweakAppliedTest = std::function<bool(const TweakDefinition&)>;

}  // namespace qb
