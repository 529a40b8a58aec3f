#include "system/directory_cleaner.h"

#include <algorithm>

#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {

uint64_t directory_size(FileSystem& fs, const std::string& folder) {
  uint64_t total = 0;
  fs.walk(folder, WalkOptions{}, [&](const WalkItem& item) {
    if (item.is_error()) return;
    if (item.metadata.kind == FileKind::Directory || item.metadata.kind == FileKind::Link) return;
    total += item.metadata.length;
  });
  return total;
}

namespace {

struct Entry {
  std::string path;
  size_t depth;
};

uint32_t empty_folder(FileSystem& fs, const std::string& folder) {
  std::vector<Entry> entries;
  fs.walk(folder, WalkOptions{1}, [&](const WalkItem& item) {
    if (!item.is_error()) entries.push_back(Entry{item.path, item.depth});
  });
  // Deepest first, so a folder comes after everything that was inside it.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
  uint32_t removed = 0;
  for (const auto& entry : entries) {
    auto target = fs.metadata(entry.path);
    if (!target) continue;
    if (target->kind == FileKind::File) {
      if (fs.remove_file(folder, entry.path)) ++removed;
    } else if (target->kind == FileKind::Directory) {
      auto listing = fs.list_directory(entry.path);
      if (listing && listing->empty()) (void)fs.remove_directory(folder, entry.path);
    }
  }
  return removed;
}

}  // namespace

CleanedCount clean_directories(FileSystem& fs, const std::vector<std::string>& folders) {
  CleanedCount total;
  for (const auto& folder : folders) {
    if (!fs.metadata(folder)) continue;
    const uint64_t before = directory_size(fs, folder);
    total.files += empty_folder(fs, folder);
    const uint64_t after = directory_size(fs, folder);
    // Measured, not summed from the deletions: a folder that grew meanwhile
    // frees nothing rather than a negative amount.
    if (after < before) total.bytes += before - after;
  }
  return total;
}

bool is_thumbnail_cache_file(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  // ASCII lowering is enough: no other character lowers to a letter of
  // these prefixes or of ".db".
  const std::string lower = ascii_lower(utf8_lossy(name));
  const bool prefix = lower.rfind("thumbcache_", 0) == 0 || lower.rfind("iconcache_", 0) == 0;
  return prefix && lower.size() >= 3 && lower.compare(lower.size() - 3, 3, ".db") == 0;
}

std::vector<ThumbnailCacheFile> thumbnail_cache_files(FileSystem& fs, const std::string& folder) {
  std::vector<ThumbnailCacheFile> files;
  if (!fs.metadata(folder)) return files;
  fs.walk(folder, WalkOptions{0, 1}, [&](const WalkItem& item) {
    if (item.is_error() || item.depth != 1 || !is_thumbnail_cache_file(item.path)) return;
    files.push_back(ThumbnailCacheFile{item.path, item.metadata.length});
  });
  return files;
}

CleanedCount clean_thumbnail_cache(FileSystem& fs, const std::string& folder) {
  CleanedCount total;
  for (const auto& file : thumbnail_cache_files(fs, folder)) {
    if (!fs.remove_file(folder, file.path)) continue;
    ++total.files;
    total.bytes += file.length;
  }
  return total;
}

}  // namespace qb
