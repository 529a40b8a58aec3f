#pragma once
// Measuring and emptying folders for the disk cleanup. All the deleting goes
// through FileSystem::remove_file/remove_directory relative to the folder
// being cleaned, so a link met inside it is removed as a link and whatever it
// points at stays. Failures are passed over: what cannot be read measures
// nothing, what cannot be deleted stays.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qb {

struct CleanedCount {
  uint32_t files = 0;
  uint64_t bytes = 0;
};

// Logical bytes of every file below `folder` (itself included when it is a
// file); links count nothing and are not entered. 0 for a missing folder.
uint64_t directory_size(FileSystem& fs, const std::string& folder);

// Empties each folder (never the folder itself), deepest entries first, and
// sums the files removed and their bytes as directory_size counts them, so
// when everything goes the bytes equal the size measured before. A folder
// that cannot be read is passed over.
CleanedCount clean_directories(FileSystem& fs, const std::vector<std::string>& folders);

// Explorer's thumbnail and icon caches: "thumbcache_*.db" and
// "iconcache_*.db", letter case ignored.
bool is_thumbnail_cache_file(const std::string& path);

struct ThumbnailCacheFile {
  std::string path;
  uint64_t length = 0;
};

// The cache files directly in `folder` (subfolders are not looked into);
// none when the folder cannot be read.
std::vector<ThumbnailCacheFile> thumbnail_cache_files(FileSystem& fs, const std::string& folder);

// Deletes the cache files directly in `folder`, counting the lengths of
// those that went.
CleanedCount clean_thumbnail_cache(FileSystem& fs, const std::string& folder);

}  // namespace qb
