#pragma once
// The simulated machine's file system: Windows paths mapped into the sandbox
// (sandbox_paths.h), the work done by the POSIX routines relative to opened
// folders, failures reported with the Windows texts for the same cause.
#include <memory>

#include "platform/file_system.h"
#include "platform/posix/posix_fs_ops.h"
#include "platform/sim/sandbox_paths.h"

namespace qb {

class SimFileSystem : public FileSystem {
 public:
  explicit SimFileSystem(std::shared_ptr<SandboxPaths> paths) : paths_(std::move(paths)) {}

  void walk(const std::string& root, const WalkOptions& options,
            const std::function<void(const WalkItem&)>& visit) override;
  void walk_contents_first(const std::string& root,
                           const std::function<void(const WalkItem&, WalkedEntry&)>& visit) override;
  Result<FileMetadata> metadata(const std::string& path) override;
  Result<FileMetadata> link_metadata(const std::string& path) override;
  Result<std::vector<std::string>> list_directory(const std::string& path) override;
  Result<void> remove_file(const std::string& root, const std::string& path) override;
  Result<void> remove_directory(const std::string& root, const std::string& path) override;
  std::filesystem::path host_path(const std::string& path) override { return paths_->to_host(path); }

 private:
  PosixRoot host_root(const std::string& path) const;
  std::shared_ptr<SandboxPaths> paths_;
};

}  // namespace qb
