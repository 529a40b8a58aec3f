#pragma once
#include "platform/file_system.h"

namespace qb {

// Walking and deleting with Windows paths. Reparse points (symbolic links,
// junctions) below a root are reported as links and never entered, and none
// may stand on the way from the volume root to the root itself. While a walk
// or deletion runs, every folder from the volume root down is held open
// without delete sharing, so none of them can be swapped for a link.
class Win32FileSystem : public FileSystem {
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
  std::filesystem::path host_path(const std::string& path) override;
};

}  // namespace qb
