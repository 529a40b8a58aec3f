#pragma once
// Windows' default power schemes, the power settings the simulated powercfg
// knows, and powercfg's texts.
#include <cstdint>
#include <span>

namespace qb::sim_power_data {

struct DefaultScheme {
  const char* guid;
  const char* name;
  const char* description;
  const char* alias;  // the SCHEME_* alias powercfg accepts for it
};

inline constexpr DefaultScheme kDefaultSchemes[] = {
    {"381b4222-f694-41f0-9685-ff5bb260df2e", "Balanced",
     "Automatically balances performance with energy consumption on capable hardware.", "SCHEME_BALANCED"},
    {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", "High performance", "Favors performance, but may use more energy.",
     "SCHEME_MIN"},
    {"a1841308-3541-4fab-bc81-f71556f20b4a", "Power saver",
     "Saves energy by reducing your computer's performance where possible.", "SCHEME_MAX"},
};
inline constexpr const char* kDefaultActive = "381b4222-f694-41f0-9685-ff5bb260df2e";

inline constexpr const char* kCurrentAlias = "SCHEME_CURRENT";

// A power setting with a range of values, as Windows registers it: its GUID
// and powercfg alias, the range /query prints, and the index a scheme holds
// until something writes one.
struct RangeSetting {
  const char* guid;
  const char* alias;
  const char* name;
  uint32_t minimum;
  uint32_t maximum;
  uint32_t increment;
  const char* units;
  uint32_t default_index;  // on both power sources
};

// The energy saver's settings, by Windows' own GUIDs and aliases. Only what
// the program sends need be here: powercfg refuses any other subgroup or
// setting, so a command naming one fails here as it would on Windows.
inline constexpr RangeSetting kEnergySaverSettings[] = {
    {"e69653ca-cf7f-4f05-aa73-cb833fa90ad4", "ESBATTTHRESHOLD", "Energy Saver battery threshold", 0, 100, 1, "%", 20},
    {"13d09884-f74e-474a-a852-b6bde8ad03a8", "ESBRIGHTNESS", "Display brightness weight", 0, 100, 1, "%", 70},
};

struct Subgroup {
  const char* guid;
  const char* alias;
  const char* name;
  std::span<const RangeSetting> settings;
};

inline constexpr Subgroup kSubgroups[] = {
    {"de830923-a562-41af-a086-e3a2c6bad2da", "SUB_ENERGYSAVER", "Energy Saver settings", kEnergySaverSettings},
};

inline constexpr const char* kListHeader = "\r\nExisting Power Schemes (* Active)\r\n-----------------------------------\r\n";
inline constexpr const char* kSchemeLinePrefix = "Power Scheme GUID: ";
inline constexpr const char* kInvalidParameters = "Invalid Parameters -- try \"/?\" for help\r\n";
inline constexpr const char* kDoesNotExist = "The power scheme, subgroup or setting specified does not exist.\r\n";

}  // namespace qb::sim_power_data
