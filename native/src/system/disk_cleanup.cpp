#include "system/disk_cleanup.h"

#include <set>

#include "system/cleanup_categories_data.h"
#include "system/cleanup_paths.h"
#include "system/directory_cleaner.h"
#include "system/recycle_bin.h"

namespace qb {
namespace {

using cleanup_data::CleanupCategory;
using cleanup_data::CleanupPlace;

// The folders cleaning must never empty, read once per call.
struct GuardedFolders {
  std::vector<std::string> protected_folders;
  std::vector<std::string> profiles;

  explicit GuardedFolders(Environment& env) {
    protected_folders.push_back(cleanup_data::kFixedWindowsFolder);
    if (auto windows = env.windows_folder()) protected_folders.push_back(*windows);
    if (auto profile = env.user_profile()) {
      protected_folders.push_back(*profile);
      profiles.push_back(*profile);
    }
  }
};

// The distinct folders of `folders` that may be emptied.
std::vector<std::string> cleanable(FileSystem& fs, const GuardedFolders& guard, const std::vector<std::string>& folders) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& folder : folders) {
    if (!seen.insert(folder_identity(folder)).second) continue;
    if (is_guarded_cleanup_folder(folder, guard.protected_folders, guard.profiles)) continue;
    // A folder swapped for a link would have the cleanup empty the link's
    // target with administrator rights.
    auto own = fs.link_metadata(folder);
    if (own && own->kind == FileKind::Link) continue;
    out.push_back(folder);
  }
  return out;
}

// The folders a folder category works on (before the guard).
std::vector<std::string> category_folders(const CleanupCategory& category, Environment& env) {
  switch (category.place) {
    case CleanupPlace::TempFolders:
      return temp_directories(env);
    case CleanupPlace::FixedFolder:
      return {category.folder};
    case CleanupPlace::LocalAppData:
    case CleanupPlace::ThumbnailFiles:
      return {join_windows_path(local_app_data_dir(env), category.folder)};
    case CleanupPlace::RecycleBin:
      break;
  }
  return {};
}

const CleanupCategory* find_category(const std::string& id) {
  for (const auto& c : cleanup_data::kCleanupCategories) {
    if (id == c.id) return &c;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> temp_directories(Environment& environment) {
  std::vector<std::string> dirs;
  if (auto system_temp = environment.temp_path()) dirs.push_back(*system_temp);
  if (auto temp = environment.variable("TEMP")) dirs.push_back(*temp);
  dirs.push_back(cleanup_data::kFixedWindowsTemp);
  return dirs;
}

std::string local_app_data_dir(Environment& environment) {
  return environment.variable("LOCALAPPDATA").value_or(".");
}

json estimate_cleanup_sizes(const CleanupMachine& machine) {
  const GuardedFolders guard(machine.environment);
  json estimates = json::object();
  for (const auto& category : cleanup_data::kCleanupCategories) {
    uint64_t bytes = 0;
    if (category.place == CleanupPlace::RecycleBin) {
      bytes = recycle_bin_size(machine.processes);
    } else {
      for (const auto& folder : cleanable(machine.files, guard, category_folders(category, machine.environment))) {
        if (category.place == CleanupPlace::ThumbnailFiles) {
          for (const auto& file : thumbnail_cache_files(machine.files, folder)) bytes += file.length;
        } else {
          bytes += directory_size(machine.files, folder);
        }
      }
    }
    estimates[category.id] = bytes;
  }
  return estimates;
}

ordered_json clean_categories(const CleanupMachine& machine, const std::vector<std::string>& categories) {
  const GuardedFolders guard(machine.environment);
  ordered_json items = ordered_json::array();
  ordered_json errors = ordered_json::array();
  uint64_t freed = 0;
  for (const auto& id : categories) {
    const CleanupCategory* category = find_category(id);
    if (!category) continue;
    if (category->place == CleanupPlace::RecycleBin) {
      // Emptying prints nothing about what went, so the bin is measured
      // first: what it held is what was freed.
      const uint64_t held = recycle_bin_size(machine.processes);
      if (auto failure = empty_recycle_bin(machine.processes)) {
        errors.push_back(*failure);
      } else {
        freed += held;
        items.push_back(ordered_json{{"category", category->display_name}, {"count", 1}, {"size", held}});
      }
      continue;
    }
    const auto folders = cleanable(machine.files, guard, category_folders(*category, machine.environment));
    CleanedCount done;
    if (category->place == CleanupPlace::ThumbnailFiles) {
      for (const auto& folder : folders) {
        const CleanedCount one = clean_thumbnail_cache(machine.files, folder);
        done.files += one.files;
        done.bytes += one.bytes;
      }
    } else {
      done = clean_directories(machine.files, folders);
    }
    freed += done.bytes;
    items.push_back(ordered_json{{"category", category->display_name}, {"count", done.files}, {"size", done.bytes}});
  }
  return ordered_json{{"freedSpace", freed}, {"cleanedItems", std::move(items)}, {"errors", std::move(errors)}};
}

}  // namespace qb
