#include "system/disk_cleanup.h"

#include <optional>
#include <set>

#include "system/cleanup_categories_data.h"
#include "system/cleanup_paths.h"
#include "system/directory_cleaner.h"
#include "system/recycle_bin.h"
#include "util/name_text.h"
#include "util/saturating.h"

namespace qb {
namespace {

using cleanup_data::CleanupCategory;
using cleanup_data::CleanupPlace;

// The folders cleaning must never empty, and those that decide which folders
// named by the environment may be emptied; read once per call.
struct GuardedFolders {
  std::vector<std::string> protected_folders;
  std::vector<std::string> profiles;
  KnownCleanupFolders known;

  explicit GuardedFolders(Environment& env) {
    protected_folders.push_back(cleanup_data::kFixedWindowsFolder);
    known.windows.push_back(cleanup_data::kFixedWindowsFolder);
    if (auto windows = env.windows_folder()) {
      protected_folders.push_back(*windows);
      known.windows.push_back(*windows);
    }
    if (auto profile = env.user_profile()) {
      protected_folders.push_back(*profile);
      profiles.push_back(*profile);
      known.profile = *profile;
    }
    known.program_files = env.program_files_folders();
  }
};

// A folder a category works on, and, when an environment variable named
// it, what the variable is for.
struct CleanupFolder {
  std::string path;
  std::optional<EnvironmentFolderUse> from_environment;
};

// A folder named by a variable that was left alone, and why: the user set
// the variable and should hear that nothing is measured or deleted there.
struct RefusedFolder {
  std::string folder;  // as shown (echoed_name)
  std::string reason;
};

// A folder as the page names it. The system temporary folder always closes
// with a backslash, also after a TMP that closes with "/" ("...\Documents/\"),
// so the closing separators are left out and the folder reads as the user
// spelt it.
std::string shown_folder(const std::string& path) { return echoed_name(without_closing_separators(path)); }

RefusedFolder refused_folder(const CleanupFolder& folder) {
  if (folder.from_environment == EnvironmentFolderUse::Temporary) {
    return {shown_folder(folder.path), "TEMP or TMP names it, and it is not a temporary folder"};
  }
  return {shown_folder(folder.path), "LOCALAPPDATA places it outside the profile's AppData\\Local folder"};
}

// The folders of `folders` that may be emptied, each once: a folder that
// lies inside another one of them is left to that one, so every file is
// counted (and deleted) once. A folder named by a variable that is refused
// is added to `refused` when that is given.
std::vector<std::string> cleanable(FileSystem& fs, const GuardedFolders& guard,
                                   const std::vector<CleanupFolder>& folders,
                                   std::vector<RefusedFolder>* refused = nullptr) {
  std::vector<std::string> kept;
  std::set<std::string> seen;
  for (const auto& folder : folders) {
    if (!seen.insert(folder_identity(folder.path)).second) continue;
    const bool guarded = is_guarded_cleanup_folder(folder.path, guard.protected_folders, guard.profiles);
    if (folder.from_environment &&
        (guarded || !is_trusted_environment_folder(folder.path, guard.known, *folder.from_environment))) {
      if (refused) refused->push_back(refused_folder(folder));
      continue;
    }
    if (guarded) continue;
    // A folder swapped for a link would have the cleanup empty the link's
    // target with administrator rights. (A link further up the path is
    // refused by the file system's walk itself.)
    auto own = fs.link_metadata(folder.path);
    if (own && own->kind == FileKind::Link) continue;
    kept.push_back(folder.path);
  }
  std::vector<std::string> out;
  for (const auto& folder : kept) {
    bool nested = false;
    for (const auto& other : kept) nested = nested || is_inside_folder(folder, other);
    if (!nested) out.push_back(folder);
  }
  return out;
}

// The folders a folder category works on (before the guard).
std::vector<CleanupFolder> category_folders(const CleanupCategory& category, Environment& env) {
  switch (category.place) {
    case CleanupPlace::TempFolders: {
      // The system temporary folder comes from TMP, TEMP or USERPROFILE too.
      std::vector<CleanupFolder> folders;
      for (auto& path : temp_directories(env)) {
        const bool fixed = path == cleanup_data::kFixedWindowsTemp;
        folders.push_back(CleanupFolder{
            std::move(path), fixed ? std::nullopt : std::optional(EnvironmentFolderUse::Temporary)});
      }
      return folders;
    }
    case CleanupPlace::FixedFolder:
      return {CleanupFolder{category.folder, std::nullopt}};
    case CleanupPlace::LocalAppData:
    case CleanupPlace::ThumbnailFiles:
      return {CleanupFolder{join_windows_path(local_app_data_dir(env), category.folder),
                            EnvironmentFolderUse::LocalCache}};
    case CleanupPlace::RecycleBin:
      break;
  }
  return {};
}

NotRemoved not_removed_entry(const CleanupCategory& category, const std::string& folder, const LeftBehind& left) {
  return NotRemoved{category.display_name, shown_folder(folder), left.items, left.bytes, left.reason};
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
  // An empty TEMP names no folder (the system temporary folder passes over
  // it too); taken as a path it would be the current folder.
  if (auto temp = environment.variable("TEMP"); temp && !temp->empty()) dirs.push_back(*temp);
  dirs.push_back(cleanup_data::kFixedWindowsTemp);
  return dirs;
}

std::string local_app_data_dir(Environment& environment) {
  return environment.variable("LOCALAPPDATA").value_or(".");
}

CleanupEstimates estimate_cleanup_sizes(const CleanupMachine& machine) {
  const GuardedFolders guard(machine.environment);
  CleanupEstimates estimates;
  std::vector<NotMeasured> not_measured;
  for (const auto& category : cleanup_data::kCleanupCategories) {
    uint64_t bytes = 0;
    if (category.place == CleanupPlace::RecycleBin) {
      // An estimate has no errors list; a bin that cannot be measured shows 0.
      if (auto contents = recycle_bin_contents(machine.processes)) bytes = contents->bytes;
    } else {
      std::vector<RefusedFolder> refused;
      const auto folders = cleanable(machine.files, guard, category_folders(category, machine.environment), &refused);
      for (auto& r : refused) {
        not_measured.push_back(NotMeasured{category.id, std::move(r.folder), std::move(r.reason)});
      }
      for (const auto& folder : folders) {
        if (category.place == CleanupPlace::ThumbnailFiles) {
          for (const auto& file : thumbnail_cache_files(machine.files, folder)) bytes = saturating_add(bytes, file.length);
        } else {
          bytes = saturating_add(bytes, directory_size(machine.files, folder));
        }
      }
    }
    estimates[category.id] = bytes;
  }
  estimates[kNotMeasuredKey] = std::move(not_measured);
  return estimates;
}

Result<void> check_cleanup_categories(const std::vector<std::string>& categories) {
  std::vector<std::string> unknown;
  for (const auto& id : categories) {
    if (!find_category(id)) unknown.push_back(echoed_name(id));
  }
  if (unknown.empty()) return {};
  std::string text = unknown.size() == 1 ? "Unknown cleanup category: " : "Unknown cleanup categories: ";
  for (size_t i = 0; i < unknown.size(); ++i) text += (i ? ", " : "") + unknown[i];
  return Error(text);
}

Result<CleanupReport> clean_categories(const CleanupMachine& machine, const std::vector<std::string>& categories) {
  if (auto known = check_cleanup_categories(categories); !known) return known.error();
  const GuardedFolders guard(machine.environment);
  std::vector<CleanedItem> items;
  std::vector<std::string> errors;
  std::vector<NotRemoved> not_removed;
  uint64_t freed = 0;
  for (const auto& id : categories) {
    const CleanupCategory* category = find_category(id);
    if (category->place == CleanupPlace::RecycleBin) {
      // Emptying prints nothing about what went, so the bin is measured
      // first: what it held is what was freed. An empty bin freed nothing
      // and counts no file. A bin that cannot be measured is left as it is,
      // with the failure listed, rather than emptied and reported as 0 bytes.
      auto contents = recycle_bin_contents(machine.processes);
      if (!contents) {
        errors.push_back(contents.error_text());
        continue;
      }
      const uint32_t files = contents->files;
      const uint64_t held = files == 0 ? 0 : contents->bytes;
      if (auto failure = empty_recycle_bin(machine.processes)) {
        errors.push_back(*failure);
        continue;
      }
      // Emptying passes over what it cannot delete without a word, so what
      // went is what the bin no longer holds. A bin that cannot be measured
      // again is taken as emptied, as the run said.
      uint32_t went = files;
      uint64_t freed_here = held;
      if (auto after = recycle_bin_contents(machine.processes); after && after->files > 0) {
        went = files > after->files ? files - after->files : 0;
        freed_here = held > after->bytes ? held - after->bytes : 0;
        not_removed.push_back(not_removed_entry(
            *category, category->display_name,
            LeftBehind{"Windows did not empty them", after->files, after->bytes}));
      }
      freed = saturating_add(freed, freed_here);
      items.push_back(CleanedItem{category->display_name, went, freed_here});
      continue;
    }
    std::vector<RefusedFolder> refused;
    const auto folders =
        cleanable(machine.files, guard, category_folders(*category, machine.environment), &refused);
    for (auto& r : refused) errors.push_back(r.folder + " was not cleaned: " + r.reason);
    CleanedCount done;
    for (const auto& folder : folders) {
      const CleanedCount one = category->place == CleanupPlace::ThumbnailFiles
                                   ? clean_thumbnail_cache(machine.files, folder)
                                   : clean_directory(machine.files, folder);
      for (const auto& left : one.left) not_removed.push_back(not_removed_entry(*category, folder, left));
      done.add(one);
    }
    freed = saturating_add(freed, done.bytes);
    items.push_back(CleanedItem{category->display_name, done.files, done.bytes});
  }
  return CleanupReport{freed, std::move(items), std::move(errors), std::move(not_removed)};
}

}  // namespace qb
