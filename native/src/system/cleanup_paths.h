#pragma once
// Lexical reasoning about the Windows folder paths the cleanup works on.
// These paths come from environment variables a user can change, and the
// cleanup deletes with administrator rights, so a folder is compared by what
// it names, not by how it is spelt: letter case, "/" against "\", a closing
// separator, "." and ".." do not matter.
#include <optional>
#include <string>
#include <vector>

namespace qb {

// One text per folder: two paths that name the same folder give the same
// text. Relative paths stay relative (they never equal an absolute one).
std::string folder_identity(const std::string& path);

// A folder the cleanup must never empty: a drive or share root, one of
// `protected_folders` (the Windows folder, profile folders) or an ancestor of
// one, another user's profile (a sibling of one of `profile_folders`), or a
// relative path that names the current folder or climbs above it (where it
// lands is not known here).
bool is_guarded_cleanup_folder(const std::string& folder, const std::vector<std::string>& protected_folders,
                               const std::vector<std::string>& profile_folders);

// The system's own folders, as it reports them (never as an environment
// variable gives them), that decide which folders named by a variable may
// be emptied.
struct KnownCleanupFolders {
  std::optional<std::string> profile;  // the user's profile folder
  std::vector<std::string> windows;    // the Windows folder, as spelt in each place
  std::vector<std::string> program_files;
};

// What a folder named by an environment variable is taken for.
enum class EnvironmentFolderUse {
  Temporary,   // TEMP, TMP, or the system temporary folder worked out from them
  LocalCache,  // a cache folder below LOCALAPPDATA
};

// Whether a folder taken from an environment variable may be emptied. Any
// process of the user can set those, and the cleanup deletes with
// administrator rights, so only the places where temporary and cache files
// live qualify: for a temporary folder, the Windows temp folder (or a folder
// inside it) or a folder named Temp or Tmp at or below the profile's
// AppData\Local ("AppData\Local\Temp", "AppData\Local\Temp\2"); for a
// cache folder, any folder below the profile's AppData\Local. So the
// profile itself, the user's own folders (Desktop, Documents, Downloads,
// Pictures, Music, Videos, OneDrive), a drive root, the Windows and program
// folders are never emptied through a variable.
bool is_trusted_environment_folder(const std::string& folder, const KnownCleanupFolders& known,
                                   EnvironmentFolderUse use);

// Whether `inner` lies strictly inside `outer`.
bool is_inside_folder(const std::string& inner, const std::string& outer);

// The folder as spelt, without the separators that close it ("C:\Temp\",
// "C:\Temp/\" -> "C:\Temp"); a root keeps its one ("C:\", "c:/", "\").
std::string without_closing_separators(const std::string& path);

// `base` and `name` joined by one backslash.
std::string join_windows_path(const std::string& base, const std::string& name);

}  // namespace qb
