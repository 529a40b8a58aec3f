#pragma once
// Fixed texts and identifiers of the power-plan operations.

namespace qb::power_texts {

inline constexpr const char* kPowercfg = "powercfg";
inline constexpr const char* kSchemeLinePrefix = "Power Scheme GUID:";
// Windows' own High performance scheme, the template of every created plan.
inline constexpr const char* kHighPerformanceGuid = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
inline constexpr const char* kCreatedPlanDescription = "Created by Quillbright";
inline constexpr const char* kNewGuidNotFound = "could not parse new power plan GUID from powercfg output";
inline constexpr const char* kInvalidGuidPrefix = "Invalid power plan GUID: ";

// The energy saver's battery threshold, by the aliases powercfg documents:
// the battery charge, in per cent, at which battery saver turns on. Windows'
// own switch offers "Always" and "Never" as 100 and 0.
inline constexpr const char* kEnergySaverSubgroup = "SUB_ENERGYSAVER";
inline constexpr const char* kBatteryThresholdSetting = "ESBATTTHRESHOLD";
inline constexpr unsigned kBatterySaverAlways = 100;
inline constexpr unsigned kBatterySaverNever = 0;
inline constexpr const char* kThresholdUnreadable =
    "powercfg did not show the battery saver threshold, so the change could not be checked";

}  // namespace qb::power_texts
