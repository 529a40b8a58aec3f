#pragma once
// The simulated machine's file system: Windows paths mapped into the sandbox
// (sandbox_paths.h), the work done by the POSIX routines relative to opened
// folders, failures reported with the Windows texts for the same cause.
//
// A file that a program holds open cannot be deleted on Windows; the POSIX
// routines here would delete it all the same. The machine area's
// "open_files" (Windows paths, letter case ignored) stands for such files:
// deleting one of them fails with a sharing violation and leaves it.
#include <memory>

#include "platform/file_system.h"
#include "platform/posix/posix_fs_ops.h"
#include "platform/sim/sandbox_paths.h"
#include "platform/sim/sim_state.h"

namespace qb {

class SimFileSystem : public FileSystem {
 public:
  // Without `state` no file is held open.
  explicit SimFileSystem(std::shared_ptr<SandboxPaths> paths, std::shared_ptr<SimState> state = nullptr)
      : paths_(std::move(paths)), state_(std::move(state)) {}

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
  bool held_open(const std::string& path) const;
  std::shared_ptr<SandboxPaths> paths_;
  std::shared_ptr<SimState> state_;
};

}  // namespace qb
