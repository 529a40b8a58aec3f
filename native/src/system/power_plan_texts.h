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

}  // namespace qb::power_texts
