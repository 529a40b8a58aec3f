#pragma once
// The eight cleanup categories, in the order the estimate measures them, and
// the PowerShell scripts that measure and empty the recycle bin.
#include <array>

namespace qb::cleanup_data {

enum class CleanupPlace {
  TempFolders,     // every distinct temporary folder
  FixedFolder,     // `folder`, a fixed path on drive C:
  LocalAppData,    // `folder` below the user's local application-data folder
  ThumbnailFiles,  // the cache files directly in the Explorer folder
  RecycleBin,
};

struct CleanupCategory {
  const char* id;
  const char* display_name;
  CleanupPlace place;
  const char* folder;
};

inline constexpr std::array<CleanupCategory, 8> kCleanupCategories = {{
    {"temp_files", "Temporary Files", CleanupPlace::TempFolders, nullptr},
    {"prefetch", "Prefetch", CleanupPlace::FixedFolder, "C:\\Windows\\Prefetch"},
    {"windows_update", "Windows Update Cache", CleanupPlace::FixedFolder, "C:\\Windows\\SoftwareDistribution\\Download"},
    {"logs", "System Logs", CleanupPlace::FixedFolder, "C:\\Windows\\Logs"},
    {"delivery_optimization", "Delivery Optimization Cache", CleanupPlace::FixedFolder,
     "C:\\Windows\\ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache"},
    {"directx_shader", "DirectX Shader Cache", CleanupPlace::LocalAppData, "D3DSCache"},
    {"thumbnails", "Thumbnail Cache", CleanupPlace::ThumbnailFiles, "Microsoft\\Windows\\Explorer"},
    {"recycle_bin", "Recycle Bin", CleanupPlace::RecycleBin, nullptr},
}};

inline constexpr const char* kFixedWindowsTemp = "C:\\Windows\\Temp";
// The Windows folder as the fixed category paths spell it; guarded whatever
// the machine reports as its Windows folder.
inline constexpr const char* kFixedWindowsFolder = "C:\\Windows";

// One run measures both: the item count on the first line, the bytes they
// hold on the second.
inline constexpr const char* kRecycleBinContentsScript =
    "$items = (New-Object -ComObject Shell.Application).Namespace(0xA).Items(); if ($items) { $m = $items | "
    "Measure-Object Size -Sum; $m.Count; $m.Sum } else { 0; 0 }";
inline constexpr const char* kRecycleBinEmptyScript = "Clear-RecycleBin -Force -ErrorAction SilentlyContinue; Write-Output ok";

}  // namespace qb::cleanup_data
