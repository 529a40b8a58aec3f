#pragma once
// The fixed texts of the system scan's findings and summaries.

namespace qb::scan_texts {

inline constexpr const char* kCategoryPerformance = "performance";
inline constexpr const char* kCategoryTweaks = "tweaks";
inline constexpr const char* kCategoryPower = "power";

inline constexpr const char* kCpuTitle = "High CPU Usage";
inline constexpr const char* kCpuDescriptionPrefix = "CPU usage is at ";
inline constexpr const char* kCpuRecommendation =
    "Check for unnecessary background processes and consider startup optimization";
inline constexpr const char* kCpuTweakId = "startup-delay";

inline constexpr const char* kMemoryTitle = "High Memory Usage";
inline constexpr const char* kMemoryDescriptionPrefix = "Memory usage is at ";
inline constexpr const char* kMemoryRecommendation =
    "Close unnecessary applications and consider cleaning temporary files";

inline constexpr const char* kTweaksTitle = "Recommended tweaks not applied";
inline constexpr const char* kTweaksDescriptionMiddle = " safe tweaks available: ";
inline constexpr const char* kTweaksRecommendation = "Review and apply the recommended low-risk tweaks";

inline constexpr const char* kPowerTitle = "Non-Optimal Power Plan";
inline constexpr const char* kPowerDescriptionPrefix = "Current power plan: ";
inline constexpr const char* kPowerRecommendation = "Switch to High Performance for better performance";

inline constexpr const char* kWellOptimized = "System is well optimized";
inline constexpr const char* kMinorOpportunities = "System has minor optimization opportunities";
inline constexpr const char* kSeveralOpportunities = "System has several optimization opportunities";
inline constexpr const char* kNeedsOptimization = "System needs significant optimization";

}  // namespace qb::scan_texts
