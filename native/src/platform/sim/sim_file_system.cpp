#include "platform/sim/sim_file_system.h"

#include <cerrno>

#include "platform/path_names.h"
#include "platform/posix/posix_fs_ops.h"
#include "platform/sim/sim_machine.h"
#include "platform/windows_error.h"
#include "util/text.h"

namespace qb {
namespace {

// The Windows error for the same cause as a POSIX failure.
Error windows_form(const Error& posix) {
  switch (posix.kind) {
    case ErrorKind::NotFound: return windows_error(win_error::kFileNotFound);
    case ErrorKind::NotADirectory: return windows_error(win_error::kDirectory);
    case ErrorKind::AccessDenied:
    case ErrorKind::IsADirectory: return windows_error(win_error::kAccessDenied);
    case ErrorKind::NotEmpty: return windows_error(win_error::kDirNotEmpty);
    case ErrorKind::InvalidArgument: return windows_error(win_error::kInvalidParameter);
    case ErrorKind::Busy: return windows_error(win_error::kSharingViolation);
    default: return posix;
  }
}

template <class T>
Result<T> windows_form(Result<T> r) {
  if (r.ok()) return r;
  return windows_form(r.error());
}

Result<void> windows_form_void(Result<void> r) {
  if (r.ok()) return r;
  return windows_form(r.error());
}

// The entry with its failures in their Windows form; a file held open
// stays.
class WindowsFormEntry : public WalkedEntry {
 public:
  WindowsFormEntry(WalkedEntry& entry, bool held_open) : entry_(entry), held_open_(held_open) {}
  Result<FileMetadata> target_metadata() override { return windows_form(entry_.target_metadata()); }
  Result<std::vector<std::string>> list_target() override { return windows_form(entry_.list_target()); }
  Result<void> remove_file() override {
    if (held_open_) return windows_error(win_error::kSharingViolation);
    return windows_form_void(entry_.remove_file());
  }
  Result<void> remove_directory() override { return windows_form_void(entry_.remove_directory()); }

 private:
  WalkedEntry& entry_;
  bool held_open_;
};

// A Windows path in the form two spellings of one file share.
std::string path_key(std::string_view path) {
  std::string key = ascii_lower(path);
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

WalkItem walk_item(const std::string& root, const PosixWalkStep& step) {
  const bool ends_with_separator = !root.empty() && (root.back() == '\\' || root.back() == '/');
  WalkItem item;
  item.path = root;
  for (size_t i = 0; i < step.names.size(); ++i) {
    if (i > 0 || !ends_with_separator) item.path.push_back('\\');
    item.path += step.names[i];
  }
  item.depth = step.depth;
  item.metadata = step.metadata;
  item.error = step.error.empty() ? std::string() : windows_form(Error(step.error)).text;
  return item;
}

}  // namespace

// The sandbox's drive folder is the machine's own and is opened as it is;
// every Windows folder below it is opened without following links.
PosixRoot SimFileSystem::host_root(const std::string& path) const {
  SandboxPaths::HostParts parts = paths_->to_host_parts(path);
  return PosixRoot{parts.drive.string(), std::move(parts.names)};
}

void SimFileSystem::walk(const std::string& root, const WalkOptions& options,
                         const std::function<void(const WalkItem&)>& visit) {
  posix_walk(host_root(root), options, [&](const PosixWalkStep& step) { visit(walk_item(root, step)); });
}

void SimFileSystem::walk_contents_first(const std::string& root,
                                        const std::function<void(const WalkItem&, WalkedEntry&)>& visit) {
  posix_walk_contents_first(host_root(root), [&](const PosixWalkStep& step, WalkedEntry& entry) {
    WalkItem item = walk_item(root, step);
    WindowsFormEntry windows_entry(entry, !item.is_error() && held_open(item.path));
    visit(item, windows_entry);
  });
}

Result<FileMetadata> SimFileSystem::metadata(const std::string& path) {
  return windows_form(posix_metadata(paths_->to_host(path).string(), true));
}

Result<FileMetadata> SimFileSystem::link_metadata(const std::string& path) {
  return windows_form(posix_metadata(paths_->to_host(path).string(), false));
}

Result<std::vector<std::string>> SimFileSystem::list_directory(const std::string& path) {
  return windows_form(posix_list_directory(paths_->to_host(path).string()));
}

bool SimFileSystem::held_open(const std::string& path) const {
  if (!state_) return false;
  bool held = false;
  state_->view(kSimMachineArea, [&](const json& doc) {
    auto open = doc.find("open_files");
    if (open == doc.end() || !open->is_array()) return;
    const std::string key = path_key(path);
    for (const auto& p : *open) held = held || (p.is_string() && path_key(p.get<std::string>()) == key);
  });
  return held;
}

Result<void> SimFileSystem::remove_file(const std::string& root, const std::string& path) {
  auto names = names_below(root, path, "\\/", true);
  if (!names) return windows_error(win_error::kInvalidParameter);
  if (held_open(path)) return windows_error(win_error::kSharingViolation);
  return windows_form_void(posix_remove_below(host_root(root), *names, false));
}

Result<void> SimFileSystem::remove_directory(const std::string& root, const std::string& path) {
  auto names = names_below(root, path, "\\/", true);
  if (!names) return windows_error(win_error::kInvalidParameter);
  return windows_form_void(posix_remove_below(host_root(root), *names, true));
}

}  // namespace qb
