#include "tweaks/tweak_listing.h"

#include <string>

#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"

namespace qb {

// The path is quoted because it may hold spaces, the value name never is.
std::string verification_command(const TweakDefinition& tweak) {
  return "reg query \"" + std::string(tweak.registry_path) + "\" /v " +
         std::string(tweak.registry_value_name);
}

std::string rollback_command(const TweakDefinition& tweak) {
  return "reg delete \"" + std::string(tweak.registry_path) + "\" /v " +
         std::string(tweak.registry_value_name) + " /f";
}

std::vector<TweakCategory> category_listing() {
  const auto categories = tweak_categories();
  return {categories.begin(), categories.end()};
}

std::vector<TweakListing> available_tweaks(Registry& registry) {
  std::vector<TweakListing> listing;
  for (const TweakDefinition& tweak : registry_tweak_catalog()) {
    listing.push_back({tweak, read_tweak_value(registry, tweak)});
  }
  return listing;
}

TweakStatus tweak_status(Registry& registry, const TweakDefinition& tweak) {
  std::string current = read_tweak_value(registry, tweak);
  const bool applied = current == tweak.recommended_value;
  return {std::move(current), applied, tweak.original_value, tweak.recommended_value};
}

}  // namespace qb
