/*
 * Rewrites the DirectX per-user settings text so that only the swap-effect upgrade pair changes to
 * 0, and builds the tweak definition and reply that record that switch in the history. The text is
 * split on ';' into pairs, each pair is matched by the text before its '=', and the kept pairs are
 * joined again with a ';' after each one.
 */
#include "tweaks/fullscreen_optimizations.h"

#include <vector>


namespace qb {
namespace {

// Empty pairs, as from ";;" or a trailing ';', are dropped: "a=1;;b=2;" gives "a=1" and "b=2".
std::vector<std::string_view> settings_pairs(std::string_view settings) {
  std::vector<std::string_view> pairs;
  while (!settings.empty()) {
    const size_t end = settings.find(';');
    std::string_view pair = settings.substr(0, end);
    if (!pair.empty()) pairs.push_back(pair);
    if (end == std::string_view::npos) break;
    settings.remove_prefix(end + 1);
  }
  return pairs;
}

bool names_setting(std::string_view pair, std::string_view name) {
  // A pair with no '=' is compared whole, so a bare "SwapEffectUpgradeEnable" also counts as the
  // setting.
  return pair.substr(0, pair.find('=')) == name;
}

}  // namespace

std::string with_swap_effect_upgrade_disabled(std::string_view settings) {
  const std::string disabled = std::string(kSwapEffectUpgradeKey) + "=0";
  std::string result;
  bool placed = false;
  for (std::string_view pair : settings_pairs(settings)) {
    if (names_setting(pair, kSwapEffectUpgradeKey)) {
      // A second copy of the setting could contradict the first; keep one.
      if (placed) continue;
      result += disabled;
      placed = true;
    } else {
      result += pair;
    }
    result += ';';
  }
  // With no such pair, the setting is added last: "a=1" becomes "a=1;SwapEffectUpgradeEnable=0;".
  if (!placed) result += disabled + ";";
  return result;
}

TweakDefinition fullscreen_switch_tweak(std::string_view target) {
  TweakDefinition tweak;
  tweak.id = kFullscreenSwitchId;
  tweak.category_id = "gaming";
  tweak.name = "Turn Off Fullscreen Optimizations";
  tweak.description = "Disables Windows fullscreen optimizations for every game.";
  tweak.risk_rating = "low";
  tweak.registry_path = kDirectXPreferencesPath;
  tweak.registry_value_name = kDirectXGlobalSettingsName;
  tweak.registry_type = "REG_SZ";
  tweak.original_value = kNotSet;
  tweak.recommended_value = target;
  return tweak;
}

std::string fullscreen_switch_confirmation(std::string_view previous) {
  return "Fullscreen/windowed optimizations disabled (previous value: " + std::string(previous) + ")";
}

}  // namespace qb
