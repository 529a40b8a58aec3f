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

}  // namespace qb
