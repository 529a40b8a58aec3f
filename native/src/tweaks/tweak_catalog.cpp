#include "tweaks/tweak_catalog.h"

#include "util/text.h"

namespace qb {

std::optional<TweakDefinition> find_tweak(std::string_view id) {
  for (const TweakDefinition& tweak : registry_tweak_catalog()) {
    if (tweak.id == id) return tweak;
  }
  return std::nullopt;
}

namespace {

bool writes_same_value(const TweakDefinition& a, const TweakDefinition& b) {
  return iequals_ascii(a.registry_path, b.registry_path) && iequals_ascii(a.registry_value_name, b.registry_value_name);
}

}  // namespace

bool speaks_for_its_value(const TweakDefinition& tweak) {
  const TweakDefinition* speaker = nullptr;
  for (const TweakDefinition& entry : registry_tweak_catalog()) {
    if (!writes_same_value(entry, tweak)) continue;
    if (speaker == nullptr || (is_reset(*speaker) && !is_reset(entry))) speaker = &entry;
  }
  return speaker == nullptr || speaker->id == tweak.id;
}

}  // namespace qb
