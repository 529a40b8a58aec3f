#include "support/fault_injecting_file_system.h"

namespace qb::test {

void FaultInjectingFileSystem::fail_removal(const std::string& path, Error error) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[path] = std::move(error);
}

std::optional<Error> FaultInjectingFileSystem::fault_for(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = faults_.find(path);
  if (it == faults_.end()) return std::nullopt;
  return it->second;
}

namespace {

class FaultInjectingEntry : public WalkedEntry {
 public:
  FaultInjectingEntry(WalkedEntry& entry, std::optional<Error> fault) : entry_(entry), fault_(std::move(fault)) {}
  Result<FileMetadata> target_metadata() override { return entry_.target_metadata(); }
  Result<std::vector<std::string>> list_target() override { return entry_.list_target(); }
  Result<void> remove_file() override { return fault_ ? Result<void>(*fault_) : entry_.remove_file(); }
  Result<void> remove_directory() override { return fault_ ? Result<void>(*fault_) : entry_.remove_directory(); }

 private:
  WalkedEntry& entry_;
  std::optional<Error> fault_;
};

}  // namespace

void FaultInjectingFileSystem::walk_contents_first(const std::string& root,
                                                   const std::function<void(const WalkItem&, WalkedEntry&)>& visit) {
  target_->walk_contents_first(root, [&](const WalkItem& item, WalkedEntry& entry) {
    FaultInjectingEntry injecting(entry, fault_for(item.path));
    visit(item, injecting);
  });
}

Result<void> FaultInjectingFileSystem::remove_file(const std::string& root, const std::string& path) {
  if (auto fault = fault_for(path)) return *fault;
  return target_->remove_file(root, path);
}

Result<void> FaultInjectingFileSystem::remove_directory(const std::string& root, const std::string& path) {
  if (auto fault = fault_for(path)) return *fault;
  return target_->remove_directory(root, path);
}

}  // namespace qb::test
