#pragma once
// The GUIDs of the three power plans every Windows install has, and what
// powercfg prints for the energy saver's battery threshold.
#include <string>

namespace qb::test {

inline constexpr const char* kBalanced = "381b4222-f694-41f0-9685-ff5bb260df2e";
inline constexpr const char* kHigh = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
inline constexpr const char* kSaver = "a1841308-3541-4fab-bc81-f71556f20b4a";

// "powercfg /query {scheme} SUB_ENERGYSAVER ESBATTTHRESHOLD" as Windows
// prints it in English: `scheme_lines` (the scheme line and, for a default
// plan, its alias line), then the setting with both current indices as hex.
inline std::string threshold_query(const std::string& scheme_lines, const std::string& plugged_in,
                                   const std::string& on_battery) {
  return scheme_lines +
         "  Subgroup GUID: de830923-a562-41af-a086-e3a2c6bad2da  (Energy Saver settings)\r\n"
         "    GUID Alias: SUB_ENERGYSAVER\r\n"
         "    Power Setting GUID: e69653ca-cf7f-4f05-aa73-cb833fa90ad4  (Energy Saver battery threshold)\r\n"
         "      GUID Alias: ESBATTTHRESHOLD\r\n"
         "      Minimum Possible Setting: 0x00000000\r\n"
         "      Maximum Possible Setting: 0x00000064\r\n"
         "      Possible Settings increment: 0x00000001\r\n"
         "      Possible Settings units: %\r\n"
         "    Current AC Power Setting Index: " +
         plugged_in + "\r\n    Current DC Power Setting Index: " + on_battery + "\r\n\r\n";
}

}  // namespace qb::test
