#pragma once
// File-system walking, measuring and deleting for the disk cleanup.
//
// Paths are texts in the machine's own form: Windows paths on Windows and on
// the simulated machine (which maps them into its sandbox folder), POSIX
// paths for the plain POSIX implementation. Paths handed out by walk() are in
// the same form and start with the root text as given.
//
// Links: a walk never enters a symbolic link or junction below its root (the
// link is reported as an entry of kind Link), and the root itself is reached
// without following one: every component of its path is opened as it is. A
// root that is itself a link is reported as a link and not entered; a root
// behind a link cannot be read (walks give an error item, deletions fail).
// Deleting never follows a link: a link is removed as a link and its target
// stays.
//
// Several threads may use one FileSystem at once; nothing is cached.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "util/result.h"

namespace qb {

enum class FileKind { File, Directory, Link, Other };

struct FileMetadata {
  FileKind kind = FileKind::Other;
  uint64_t length = 0;  // logical length in bytes; for a link the link's own
};

struct WalkOptions {
  size_t min_depth = 0;  // the root is depth 0, its direct entries depth 1
  size_t max_depth = std::numeric_limits<size_t>::max();
};

// An entry met by FileSystem::walk_contents_first, to act on where it is:
// every call works relative to the folder the walk holds open, so nothing is
// looked up by path again and no link swapped in along the way redirects it.
// Valid only during the visit.
class WalkedEntry {
 public:
  virtual ~WalkedEntry() = default;
  // The entry's metadata, following a link to its target.
  virtual Result<FileMetadata> target_metadata() = 0;
  // The names in the folder the entry is, or links to.
  virtual Result<std::vector<std::string>> list_target() = 0;
  // Deletes the file or link (as a link), read-only or not. Fails on a folder.
  virtual Result<void> remove_file() = 0;
  // Removes the empty folder; a link is removed as a link.
  virtual Result<void> remove_directory() = 0;
};

// One step of a walk. Either an entry (`error` empty) with its path, depth
// and its own metadata (a link's, not its target's), or an error item: a
// folder or entry that could not be read, with the path it concerns and the
// system's text. The walk goes on after an error item.
struct WalkItem {
  std::string path;
  size_t depth = 0;
  FileMetadata metadata;
  std::string error;
  bool is_error() const { return !error.empty(); }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Visits `root` and everything below it within the depth limits, each
  // folder's entries in the order the system lists them, a folder before
  // its contents. A root that cannot be read gives one error item (when
  // depth 0 is within the limits) or nothing.
  virtual void walk(const std::string& root, const WalkOptions& options,
                    const std::function<void(const WalkItem&)>& visit) = 0;

  // Visits everything below `root` (not the root itself) so that a folder
  // comes after everything inside it: the order for emptying a tree, in
  // time linear in its entries. Each folder's names are read before any of
  // them is visited; links are not entered; error items as for walk(). The
  // visitor may act on the entry it is given.
  virtual void walk_contents_first(const std::string& root,
                                   const std::function<void(const WalkItem&, WalkedEntry&)>& visit) = 0;

  // The metadata of `path`, following links to their target (a link to a
  // file reads as File). Error 2/3 when it does not exist.
  virtual Result<FileMetadata> metadata(const std::string& path) = 0;

  // The metadata of `path` itself (a link reads as Link).
  virtual Result<FileMetadata> link_metadata(const std::string& path) = 0;

  // The names in folder `path` (following links), in the order the system
  // lists them. An error when the folder cannot be opened or listed.
  virtual Result<std::vector<std::string>> list_directory(const std::string& path) = 0;

  // Deletes the file or link at `path`, which must lie inside `root`.
  // `root` is reached as the walk reaches it, and every component between
  // root and `path` is opened without following links too, so a link
  // swapped in along the way cannot redirect the deletion. A read-only file
  // is deleted too. A link is removed as a link. Fails on a folder.
  virtual Result<void> remove_file(const std::string& root, const std::string& path) = 0;

  // Removes the empty folder at `path` inside `root` (same resolution rules);
  // when `path` is a link, the link is removed. Fails when the folder is not
  // empty.
  virtual Result<void> remove_directory(const std::string& root, const std::string& path) = 0;

  // Where `path` really lives on this computer. The identity for real
  // machines; the sandbox location on the simulated one. For diagnostics,
  // tests and the setup of the simulated machine's files.
  virtual std::filesystem::path host_path(const std::string& path) = 0;
};

}  // namespace qb
