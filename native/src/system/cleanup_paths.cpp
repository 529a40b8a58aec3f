#include "system/cleanup_paths.h"

#include <cctype>

#include "util/text.h"

namespace qb {
namespace {

struct FolderKey {
  bool absolute = false;
  std::string root;  // "c:", "\\server\share", or empty for "\x" (the current drive)
  std::vector<std::string> names;
  bool climbs = false;  // a relative path that went above its start
};

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> split_names(const std::string& text) { return split_nonempty(text, "\\/"); }

FolderKey folder_key(const std::string& raw) {
  std::string path = raw;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  for (const char* prefix : {"\\\\?\\UNC\\", "\\\\.\\UNC\\"}) {
    if (path.rfind(prefix, 0) == 0) path = "\\\\" + path.substr(8);
  }
  for (const char* prefix : {"\\\\?\\", "\\\\.\\"}) {
    if (path.rfind(prefix, 0) == 0) path = path.substr(4);
  }
  FolderKey key;
  std::string rest;
  if (path.rfind("\\\\", 0) == 0) {
    auto parts = split_names(path);
    key.absolute = true;
    key.root = "\\\\";
    for (size_t i = 0; i < parts.size() && i < 2; ++i) key.root += (i ? "\\" : "") + ascii_lower(parts[i]);
    for (size_t i = 2; i < parts.size(); ++i) rest += parts[i] + "\\";
  } else if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    key.root = ascii_lower(path.substr(0, 2));
    key.absolute = path.size() >= 3 && path[2] == '\\';
    rest = path.substr(2);
  } else {
    key.absolute = !path.empty() && path[0] == '\\';
    rest = path;
  }
  for (auto& name : split_names(rest)) {
    if (name == ".") continue;
    if (name == "..") {
      // Windows stops ".." at the root; a relative path climbs out of view.
      if (!key.names.empty()) {
        key.names.pop_back();
      } else if (!key.absolute) {
        key.climbs = true;
      }
      continue;
    }
    key.names.push_back(ascii_lower(name));
  }
  return key;
}

bool same_root(const FolderKey& a, const FolderKey& b) {
  if (a.root == b.root) return true;
  // "\Users" is on whatever drive is current: assume it may be any drive.
  const auto is_drive = [](const FolderKey& k) { return k.root.size() == 2; };
  return (a.root.empty() && is_drive(b)) || (b.root.empty() && is_drive(a));
}

// `a` equals `b` or lies above it.
bool is_same_or_ancestor(const FolderKey& a, const FolderKey& b) {
  if (!b.absolute || !same_root(a, b) || a.names.size() > b.names.size()) return false;
  for (size_t i = 0; i < a.names.size(); ++i) {
    if (a.names[i] != b.names[i]) return false;
  }
  return true;
}

// `inner` lies below `outer`, not at it.
bool is_strictly_inside(const FolderKey& inner, const FolderKey& outer) {
  return inner.names.size() > outer.names.size() && outer.absolute && is_same_or_ancestor(outer, inner);
}

bool same_folder(const FolderKey& a, const FolderKey& b) {
  return a.absolute && b.absolute && a.names.size() == b.names.size() && is_same_or_ancestor(a, b);
}

FolderKey child_key(FolderKey key, std::initializer_list<const char*> names) {
  for (const char* name : names) key.names.push_back(name);
  return key;
}

}  // namespace

bool is_trusted_environment_folder(const std::string& folder, const KnownCleanupFolders& known) {
  const FolderKey key = folder_key(folder);
  // A path without its drive ("\Temp") may name a folder on any drive.
  if (!key.absolute || key.root.empty() || key.names.empty()) return false;
  if (known.profile) {
    const FolderKey profile = folder_key(*known.profile);
    if (profile.absolute && is_strictly_inside(key, profile)) {
      // Emptying these would take every application's data with it.
      const bool app_data_root = same_folder(key, child_key(profile, {"appdata"})) ||
                                 same_folder(key, child_key(profile, {"appdata", "local"})) ||
                                 same_folder(key, child_key(profile, {"appdata", "roaming"}));
      if (!app_data_root) return true;
    }
  }
  for (const auto& windows : known.windows) {
    if (same_folder(key, child_key(folder_key(windows), {"temp"}))) return true;
  }
  if (key.names.back() != "temp" && key.names.back() != "tmp") return false;
  for (const auto& system_folders : {&known.windows, &known.program_files}) {
    for (const auto& system_folder : *system_folders) {
      if (is_same_or_ancestor(folder_key(system_folder), key)) return false;
    }
  }
  // Nor another user's temp folder: the profiles' own folder ("C:\Users").
  if (known.profile) {
    FolderKey profiles = folder_key(*known.profile);
    if (profiles.absolute && !profiles.names.empty()) {
      profiles.names.pop_back();
      if (is_strictly_inside(key, profiles)) return false;
    }
  }
  return true;
}

bool is_inside_folder(const std::string& inner, const std::string& outer) {
  return is_strictly_inside(folder_key(inner), folder_key(outer));
}

std::string folder_identity(const std::string& path) {
  const FolderKey key = folder_key(path);
  std::string out = key.absolute ? key.root : (key.climbs ? "<above>" + key.root : "<relative>" + key.root);
  for (const auto& name : key.names) out += "\\" + name;
  return out;
}

bool is_guarded_cleanup_folder(const std::string& folder, const std::vector<std::string>& protected_folders,
                               const std::vector<std::string>& profile_folders) {
  const FolderKey key = folder_key(folder);
  if (!key.absolute) return key.names.empty() || key.climbs;
  if (key.names.empty()) return true;
  for (const auto& p : protected_folders) {
    if (is_same_or_ancestor(key, folder_key(p))) return true;
  }
  for (const auto& p : profile_folders) {
    FolderKey profile = folder_key(p);
    if (!profile.absolute || profile.names.empty()) continue;
    profile.names.pop_back();  // the folder holding every user's profile
    if (key.names.size() == profile.names.size() + 1 && is_same_or_ancestor(profile, key)) return true;
  }
  return false;
}

std::string join_windows_path(const std::string& base, const std::string& name) {
  if (!base.empty() && is_separator(base.back())) return base + name;
  return base + "\\" + name;
}

}  // namespace qb
