#pragma once
// Measuring and emptying folders for the disk cleanup. All the deleting goes
// through FileSystem::remove_file/remove_directory relative to the folder
// being cleaned, so a link met inside it is removed as a link and whatever it
// points at stays. What cannot be read measures nothing; what cannot be
// deleted stays, and is counted with the reason it stayed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qb {

// Entries of one cleaned folder that stayed for one reason: files that
// could not be deleted, folders that could not be removed for a reason of
// their own (a folder that stays only because something in it stayed is not
// counted again), folders that could not be read.
struct LeftBehind {
  std::string reason;  // "in use by another program", "access denied", or the system's text
  uint32_t items = 0;
  uint64_t bytes = 0;  // the lengths of the files among them
};

struct CleanedCount {
  uint32_t files = 0;
  uint64_t bytes = 0;
  std::vector<LeftBehind> left;  // one per reason, in the order first met

  // Counts `items` more entries (of `bytes`) that stayed for `reason`.
  void note_left(const std::string& reason, uint32_t items, uint64_t bytes);
  // Adds another count's files, bytes and what it left, reason by reason.
  void add(const CleanedCount& other);
};

// Why a deletion that failed with `error` left its entry behind; none when
// it is gone all the same (deleted meanwhile by someone else).
std::optional<std::string> left_behind_reason(const Error& error);

// Logical bytes of every file below `folder` (itself included when it is a
// file); links count nothing and are not entered. 0 for a missing folder.
uint64_t directory_size(FileSystem& fs, const std::string& folder);

// Empties the folder (never the folder itself), deepest entries first, and
// counts the files removed and their bytes as directory_size counts them, so
// when everything goes the bytes equal the size measured before; what stayed
// is in `left`. A folder that cannot be read is passed over.
CleanedCount clean_directory(FileSystem& fs, const std::string& folder);

// clean_directory over each folder, the counts summed (`left` of all folders
// together).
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
// those that went, and those that stayed with their reason.
CleanedCount clean_thumbnail_cache(FileSystem& fs, const std::string& folder);

}  // namespace qb
