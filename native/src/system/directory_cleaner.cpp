#include "system/directory_cleaner.h"

#include <algorithm>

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

std::optional<std::string> left_behind_reason(const Error& error) {
  switch (error.kind) {
    case ErrorKind::NotFound: return std::nullopt;
    case ErrorKind::Busy: return std::string("in use by another program");
    case ErrorKind::AccessDenied: return std::string("access denied");
    default: return error.text;
  }
}

void CleanedCount::note_left(const std::string& reason, uint32_t items, uint64_t more_bytes) {
  auto group = std::find_if(left.begin(), left.end(), [&](const LeftBehind& l) { return l.reason == reason; });
  if (group == left.end()) group = left.insert(left.end(), LeftBehind{reason, 0, 0});
  group->items += items;
  group->bytes = saturating_add(group->bytes, more_bytes);
}

void CleanedCount::add(const CleanedCount& other) {
  files += other.files;
  bytes = saturating_add(bytes, other.bytes);
  for (const auto& l : other.left) note_left(l.reason, l.items, l.bytes);
}

namespace {

void note_failure(CleanedCount& done, const Error& error, uint64_t bytes) {
  if (auto reason = left_behind_reason(error)) done.note_left(*reason, 1, bytes);
}

}  // namespace

// One walk does it all: each entry is deleted where the walk stands, a
// folder after everything inside it, and a file's bytes are those the walk
// read when it listed the file, counted once it is gone. So the work grows
// with the number of entries and not with their depth, and nothing is
// measured twice. Only a link is looked through, to decide whether it goes
// (a link to a file, or to an empty folder) or stays; it never counts bytes.
CleanedCount clean_directory(FileSystem& fs, const std::string& folder) {
  CleanedCount done;
  if (!fs.metadata(folder)) return done;
  fs.walk_contents_first(folder, [&](const WalkItem& item, WalkedEntry& entry) {
    if (item.is_error()) {
      // What lies in a folder that cannot be read stays with it.
      done.note_left("could not be read: " + item.error, 1, 0);
      return;
    }
    switch (item.metadata.kind) {
      case FileKind::File:
        if (auto removed = entry.remove_file()) {
          ++done.files;
          done.bytes = saturating_add(done.bytes, item.metadata.length);
        } else {
          note_failure(done, removed.error(), item.metadata.length);
        }
        return;
      case FileKind::Directory:
        // A folder that stays because something inside it stayed is
        // counted through that; one refused for itself counts.
        if (auto removed = entry.remove_directory(); !removed && removed.error().kind != ErrorKind::NotEmpty) {
          note_failure(done, removed.error(), 0);
        }
        return;
      case FileKind::Link: {
        auto target = entry.target_metadata();
        if (!target) {
          done.note_left("a link whose target cannot be read", 1, 0);
          return;
        }
        if (target->kind == FileKind::File) {
          if (auto removed = entry.remove_file()) {
            ++done.files;
          } else {
            note_failure(done, removed.error(), 0);
          }
        } else if (target->kind == FileKind::Directory) {
          auto listing = entry.list_target();
          if (listing && listing->empty()) {
            if (auto removed = entry.remove_directory(); !removed) note_failure(done, removed.error(), 0);
          } else {
            // Emptying it would reach outside the folder being cleaned.
            done.note_left("a link to a folder that is not empty", 1, 0);
          }
        }
        return;
      }
      case FileKind::Other:
        done.note_left("not a file or folder", 1, 0);
        return;
    }
  });
  return done;
}

CleanedCount clean_directories(FileSystem& fs, const std::vector<std::string>& folders) {
  CleanedCount total;
  for (const auto& folder : folders) {
    total.add(clean_directory(fs, folder));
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
    if (auto removed = fs.remove_file(folder, file.path); !removed) {
      note_failure(total, removed.error(), file.length);
      continue;
    }
    ++total.files;
    total.bytes = saturating_add(total.bytes, file.length);
  }
  return total;
}

}  // namespace qb
