#include "platform/posix/posix_file_system.h"

#include <cerrno>

#include "platform/path_names.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/posix_fs_ops.h"

namespace qb {

namespace {

WalkItem walk_item(const std::string& root, const PosixWalkStep& step) {
  const bool ends_with_slash = !root.empty() && root.back() == '/';
  WalkItem item;
  item.path = root;
  for (size_t i = 0; i < step.names.size(); ++i) {
    if (i > 0 || !ends_with_slash) item.path.push_back('/');
    item.path += step.names[i];
  }
  item.depth = step.depth;
  item.metadata = step.metadata;
  item.error = step.error;
  return item;
}

}  // namespace

void PosixFileSystem::walk(const std::string& root, const WalkOptions& options,
                           const std::function<void(const WalkItem&)>& visit) {
  posix_walk(posix_root(root), options, [&](const PosixWalkStep& step) { visit(walk_item(root, step)); });
}

void PosixFileSystem::walk_contents_first(const std::string& root,
                                          const std::function<void(const WalkItem&, WalkedEntry&)>& visit) {
  posix_walk_contents_first(posix_root(root),
                            [&](const PosixWalkStep& step, WalkedEntry& entry) { visit(walk_item(root, step), entry); });
}

Result<FileMetadata> PosixFileSystem::metadata(const std::string& path) { return posix_metadata(path, true); }
Result<FileMetadata> PosixFileSystem::link_metadata(const std::string& path) { return posix_metadata(path, false); }
Result<std::vector<std::string>> PosixFileSystem::list_directory(const std::string& path) {
  return posix_list_directory(path);
}

Result<void> PosixFileSystem::remove_file(const std::string& root, const std::string& path) {
  auto names = names_below(root, path, "/", false);
  if (!names) return posix_error(EINVAL);
  return posix_remove_below(posix_root(root), *names, false);
}

Result<void> PosixFileSystem::remove_directory(const std::string& root, const std::string& path) {
  auto names = names_below(root, path, "/", false);
  if (!names) return posix_error(EINVAL);
  return posix_remove_below(posix_root(root), *names, true);
}

}  // namespace qb
