/*
 * Declares this computer's file system as a FileSystem built on POSIX calls. It offers walks in
 * two orders (entries on arrival, or contents before the folder holding them, with an entry to act
 * on), metadata with and without following links, folder listing, and removal below a root.
 */
#pragma once
#include "platform/file_system.h"

namespace qb {

// The file system of this computer, with POSIX paths.
class PosixFileSystem : public FileSystem {
 public:
  void walk(const std::string& root, const WalkOptions& options,
            const std::function<void(const WalkItem&)>& visit) override;
  void walk_contents_first(const std::string& root,
                           const std::function<void(const WalkItem&, WalkedEntry&)>& visit) override;
  Result<FileMetadata> metadata(const std::string& path) override;
  Result<FileMetadata> link_metadata(const std::string& path) override;
  Result<std::vector<std::string>> list_directory(const std::string& path) override;
  Result<void> remove_file(const std::string& root, const std::string& path) override;
  Result<void> remove_directory(const std::string& root, const std::string& path) override;
  // Host paths are the POSIX paths themselves, unchanged.
  std::filesystem::path host_path(const std::string& path) override { return path; }
};

}  // namespace qb
