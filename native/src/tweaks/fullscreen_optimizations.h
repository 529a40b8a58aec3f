#pragma once
// The DirectX per-user switch that turns off fullscreen and windowed
// optimisations. Not a catalogue tweak (no listing, status or snapshot), but
// its change is recorded like one (recorded_tweak_change.h), so the history
// shows it and it can be rolled back.
#include <string>
#include <string_view>

#include "tweaks/tweak_definition.h"

namespace qb {

inline constexpr std::string_view kDirectXPreferencesPath =
    "HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences";
inline constexpr std::string_view kDirectXGlobalSettingsName = "DirectXUserGlobalSettings";
inline constexpr std::string_view kSwapEffectUpgradeKey = "SwapEffectUpgradeEnable";

// The settings text with SwapEffectUpgradeEnable set to 0 and every other
// "name=value;" pair kept in its place. Windows keeps other DirectX choices
// (variable refresh rate, auto HDR) in the same text, so replacing the whole
// text would silently switch those off.
std::string with_swap_effect_upgrade_disabled(std::string_view settings);

// The switch as a tweak for its history rows: id kFullscreenSwitchId, the
// assistant's title as its name, REG_SZ, Windows keeping no value. What it
// writes depends on the text already there, so `recommended_value` is
// `target` (a view: it must outlive the definition's use).
inline constexpr std::string_view kFullscreenSwitchId = "fullscreen-optimizations-off";
TweakDefinition fullscreen_switch_tweak(std::string_view target = {});

// The reply naming the whole text that was there before (kNotSet when there
// was none).
std::string fullscreen_switch_confirmation(std::string_view previous);

}  // namespace qb
