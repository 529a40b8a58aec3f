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

bool is_trusted_environment_folder(const std::string& folder, const KnownCleanupFolders& known,
                                   EnvironmentFolderUse use) {
  const FolderKey key = folder_key(folder);
  // A path without its drive ("\Temp") may name a folder on any drive.
  if (!key.absolute || key.root.empty() || key.names.empty()) return false;
  if (use == EnvironmentFolderUse::Temporary) {
    for (const auto& windows : known.windows) {
      const FolderKey windows_temp = child_key(folder_key(windows), {"temp"});
      if (same_folder(key, windows_temp) || is_strictly_inside(key, windows_temp)) return true;
    }
  }
  if (!known.profile) return false;
  const FolderKey local = child_key(folder_key(*known.profile), {"appdata", "local"});
  if (!local.absolute || !is_strictly_inside(key, local)) return false;
  if (use == EnvironmentFolderUse::LocalCache) return true;
  // Below AppData\Local live every application's own data (a browser's
  // profile among them): only a Temp or Tmp folder there, or one inside
  // such a folder (a session's "Temp\2"), holds temporary files.
  for (size_t i = local.names.size(); i < key.names.size(); ++i) {
    if (key.names[i] == "temp" || key.names[i] == "tmp") return true;
  }
  return false;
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

std::string without_closing_separators(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && is_separator(path[end - 1])) --end;
  if (end == path.size()) return path;
  // "" is the current drive's root and "C:" the current folder on C:, so
  // either keeps the separator that made it a root.
  const bool root = end == 0 || (end == 2 && path[1] == ':');
  return path.substr(0, root ? end + 1 : end);
}

std::string join_windows_path(const std::string& base, const std::string& name) {
  if (!base.empty() && is_separator(base.back())) return base + name;
  return base + "\\" + name;
}

}  // namespace qb
