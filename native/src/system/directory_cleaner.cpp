#include "system/directory_cleaner.h"

#include "util/saturating.h"
#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {

uint64_t directory_size(FileSystem& fs, const std::string& folder) {
  uint64_t total = 0;
  fs.walk(folder, WalkOptions{}, [&](const WalkItem& item) {
    if (item.is_error()) return;
    if (item.metadata.kind == FileKind::Directory || item.metadata.kind == FileKind::Link) return;
    total = saturating_add(total, item.metadata.length);
  });
  return total;
}

namespace {

// One walk does it all: each entry is deleted where the walk stands, a
// folder after everything inside it, and a file's bytes are those the walk
// read when it listed the file, counted once it is gone. So the work grows
// with the number of entries and not with their depth, and nothing is
// measured twice. Only a link is looked through, to decide whether it goes
// (a link to a file, or to an empty folder) or stays; it never counts bytes.
CleanedCount empty_folder(FileSystem& fs, const std::string& folder) {
  CleanedCount done;
  fs.walk_contents_first(folder, [&](const WalkItem& item, WalkedEntry& entry) {
    if (item.is_error()) return;
    switch (item.metadata.kind) {
      case FileKind::File:
        if (entry.remove_file()) {
          ++done.files;
          done.bytes = saturating_add(done.bytes, item.metadata.length);
        }
        return;
      case FileKind::Directory:
        // Fails, and the folder stays, when something inside could not go.
        (void)entry.remove_directory();
        return;
      case FileKind::Link: {
        auto target = entry.target_metadata();
        if (!target) return;
        if (target->kind == FileKind::File) {
          if (entry.remove_file()) ++done.files;
        } else if (target->kind == FileKind::Directory) {
          auto listing = entry.list_target();
          if (listing && listing->empty()) (void)entry.remove_directory();
        }
        return;
      }
      case FileKind::Other:
        return;
    }
  });
  return done;
}

}  // namespace

CleanedCount clean_directories(FileSystem& fs, const std::vector<std::string>& folders) {
  CleanedCount total;
  for (const auto& folder : folders) {
    if (!fs.metadata(folder)) continue;
    const CleanedCount done = empty_folder(fs, folder);
    total.files += done.files;
    total.bytes = saturating_add(total.bytes, done.bytes);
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
    total.bytes = saturating_add(total.bytes, file.length);
  }
  return total;
}

}  // namespace qb
