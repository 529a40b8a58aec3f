#pragma once
// File-system work relative to opened folders, shared by the POSIX file
// system and the simulated machine's sandbox. A root is opened component by
// component without following links, and so is every folder below it, so no
// link is ever entered or deleted through, wherever it sits on the way.
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qb {

// Where a walk or deletion starts: `base` is opened as the system finds it
// (the simulated machine's sandbox folder, "/" or "."), then each of `names`
// below it without following a link.
struct PosixRoot {
  std::string base;
  std::vector<std::string> names;
};

// A POSIX path as a root below "/" (absolute) or "." (relative).
PosixRoot posix_root(const std::string& path);

// One step of a walk; `names` is the path below the root, one name per level
// (empty for the root itself).
struct PosixWalkStep {
  const std::vector<std::string>& names;
  size_t depth = 0;
  FileMetadata metadata;
  std::string error;  // non-empty for an error item
};

// Walks `root` as FileSystem::walk describes, without recursion.
void posix_walk(const PosixRoot& root, const WalkOptions& options,
                const std::function<void(const PosixWalkStep&)>& visit);

// Walks below `root` as FileSystem::walk_contents_first describes. Error
// items come with an entry on which every call fails.
void posix_walk_contents_first(const PosixRoot& root,
                               const std::function<void(const PosixWalkStep&, WalkedEntry&)>& visit);

// Removes the entry `names` below `root`: every folder on the way is opened
// without following links. `directory` selects rmdir (a link is then
// unlinked as a link); otherwise unlink, which refuses folders.
Result<void> posix_remove_below(const PosixRoot& root, const std::vector<std::string>& names, bool directory);

Result<FileMetadata> posix_metadata(const std::string& path, bool follow_links);
Result<std::vector<std::string>> posix_list_directory(const std::string& path);

}  // namespace qb
