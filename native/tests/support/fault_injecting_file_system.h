#pragma once
// A FileSystem that forwards every call and lets a test make chosen
// deletions fail, as a file held open by another program does on Windows.
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace qb::test {

class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(std::shared_ptr<FileSystem> target) : target_(std::move(target)) {}

  // Every later removal of exactly `path` (by remove_file/remove_directory
  // or on a walked entry) fails with `error` and deletes nothing.
  void fail_removal(const std::string& path, Error error);

  void walk(const std::string& root, const WalkOptions& options,
            const std::function<void(const WalkItem&)>& visit) override {
    target_->walk(root, options, visit);
  }
  void walk_contents_first(const std::string& root,
                           const std::function<void(const WalkItem&, WalkedEntry&)>& visit) override;
  Result<FileMetadata> metadata(const std::string& path) override { return target_->metadata(path); }
  Result<FileMetadata> link_metadata(const std::string& path) override { return target_->link_metadata(path); }
  Result<std::vector<std::string>> list_directory(const std::string& path) override {
    return target_->list_directory(path);
  }
  Result<void> remove_file(const std::string& root, const std::string& path) override;
  Result<void> remove_directory(const std::string& root, const std::string& path) override;
  std::filesystem::path host_path(const std::string& path) override { return target_->host_path(path); }

 private:
  std::optional<Error> fault_for(const std::string& path) const;

  std::shared_ptr<FileSystem> target_;
  mutable std::mutex mutex_;
  std::map<std::string, Error> faults_;
};

}  // namespace qb::test
