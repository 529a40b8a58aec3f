#include "platform/posix/posix_fs_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/posix_error.h"
#include "platform/posix/unique_fd.h"

namespace qb {
namespace {

using Fd = UniqueFd;

FileMetadata from_stat(const struct stat& st) {
  FileMetadata m;
  if (S_ISREG(st.st_mode)) {
    m.kind = FileKind::File;
  } else if (S_ISDIR(st.st_mode)) {
    m.kind = FileKind::Directory;
  } else if (S_ISLNK(st.st_mode)) {
    m.kind = FileKind::Link;
  } else {
    m.kind = FileKind::Other;
  }
  m.length = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return m;
}

// The names in the folder open at `dir_fd`, in the order readdir gives them.
Result<std::vector<std::string>> read_names(int dir_fd) {
  const int dup_fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) return posix_error(errno);
  DIR* dir = ::fdopendir(dup_fd);
  if (!dir) {
    const int e = errno;
    ::close(dup_fd);
    return posix_error(e);
  }
  ::rewinddir(dir);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* ent = ::readdir(dir);
    if (!ent) {
      const int e = errno;
      ::closedir(dir);
      if (e != 0) return posix_error(e);
      return names;
    }
    if (std::strcmp(ent->d_name, ".") == 0 || std::strcmp(ent->d_name, "..") == 0) continue;
    names.emplace_back(ent->d_name);
  }
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Opens `root.base` (following links) and then each of `root.names` without
// following one.
Result<Fd> open_root(const PosixRoot& root) {
  Fd dir(::open(root.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return posix_error(errno);
  for (const auto& name : root.names) {
    Fd next(::openat(dir.get(), name.c_str(), kFolderFlags));
    if (!next.ok()) return posix_error(errno);
    dir = std::move(next);
  }
  return dir;
}

// The root's own metadata: the last name's, not followed.
Result<FileMetadata> root_metadata(const PosixRoot& root) {
  struct stat st;
  if (root.names.empty()) {
    if (::stat(root.base.c_str(), &st) != 0) return posix_error(errno);
    return from_stat(st);
  }
  auto parent = open_root(PosixRoot{root.base, {root.names.begin(), root.names.end() - 1}});
  if (!parent) return parent.error();
  if (::fstatat(parent->get(), root.names.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return posix_error(errno);
  }
  return from_stat(st);
}

// A folder being walked: its open handle, its names and the next one to
// visit. The walks keep one of these per level instead of recursing, so a
// deep tree costs heap, not stack.
struct OpenFolder {
  Fd fd;
  std::vector<std::string> names;
  size_t next = 0;
  FileMetadata metadata;  // the folder's own, for visiting it after its contents
};

// Opens the folder `name` inside `parent` and reads its names.
Result<OpenFolder> open_folder(int parent, const std::string& name, const FileMetadata& metadata) {
  Fd child(::openat(parent, name.c_str(), kFolderFlags));
  if (!child.ok()) return posix_error(errno);
  auto names = read_names(child.get());
  if (!names) return names.error();
  return OpenFolder{std::move(child), std::move(*names), 0, metadata};
}

// The root folder opened and its names read.
Result<OpenFolder> open_root_folder(const PosixRoot& root, const FileMetadata& metadata) {
  auto dir = open_root(root);
  if (!dir) return dir.error();
  auto names = read_names(dir->get());
  if (!names) return names.error();
  return OpenFolder{std::move(*dir), std::move(*names), 0, metadata};
}

// The entry `name` in the folder open at `dir_fd`.
class PosixEntry : public WalkedEntry {
 public:
  PosixEntry(int dir_fd, const std::string& name) : dir_fd_(dir_fd), name_(name) {}

  Result<FileMetadata> target_metadata() override {
    struct stat st;
    if (::fstatat(dir_fd_, name_.c_str(), &st, 0) != 0) return posix_error(errno);
    return from_stat(st);
  }
  Result<std::vector<std::string>> list_target() override {
    Fd dir(::openat(dir_fd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return posix_error(errno);
    return read_names(dir.get());
  }
  Result<void> remove_file() override {
    if (::unlinkat(dir_fd_, name_.c_str(), 0) != 0) return posix_error(errno);
    return {};
  }
  Result<void> remove_directory() override {
    // rmdir never follows a link; only when it refuses one as no folder is
    // the entry looked at, to remove it as the link it is.
    if (::unlinkat(dir_fd_, name_.c_str(), AT_REMOVEDIR) == 0) return {};
    const int err = errno;
    struct stat st;
    if (err != ENOTDIR || ::fstatat(dir_fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
      return posix_error(err);
    }
    if (::unlinkat(dir_fd_, name_.c_str(), 0) != 0) return posix_error(errno);
    return {};
  }

 private:
  int dir_fd_;
  const std::string& name_;
};

// Stands in for the entry of an error item.
class NoEntry : public WalkedEntry {
 public:
  Result<FileMetadata> target_metadata() override { return fail(); }
  Result<std::vector<std::string>> list_target() override { return fail(); }
  Result<void> remove_file() override { return fail(); }
  Result<void> remove_directory() override { return fail(); }

 private:
  static Error fail() { return posix_error(EINVAL); }
};

std::string error_or_unknown(const std::string& text) { return text.empty() ? "unknown error" : text; }

// The depth-first loop of both walks, below the folder `first`, holding the
// path in `names` (one name per level). Each entry is looked at without
// following links; `arrive(dir_fd, metadata)` is called on arrival (with
// the handle of the folder holding it) and answers whether to go into it
// when it is a folder; `leave(dir_fd, metadata)` once done with it: at
// once, or for a folder gone into, after everything inside it. `fail(text)`
// reports what could not be looked at or opened; a folder that cannot be
// opened is still left as an entry.
template <typename Fail, typename Arrive, typename Leave>
void walk_below(OpenFolder first, std::vector<std::string>& names, Fail&& fail, Arrive&& arrive, Leave&& leave) {
  std::vector<OpenFolder> open;
  open.push_back(std::move(first));
  while (!open.empty()) {
    OpenFolder& folder = open.back();
    if (folder.next == folder.names.size()) {
      const FileMetadata meta = folder.metadata;
      open.pop_back();
      if (open.empty()) break;
      leave(open.back().fd.get(), meta);
      names.pop_back();
      continue;
    }
    const int dir_fd = folder.fd.get();
    names.push_back(folder.names[folder.next++]);
    struct stat st;
    if (::fstatat(dir_fd, names.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      fail(posix_errno_text(errno));
      names.pop_back();
      continue;
    }
    const FileMetadata meta = from_stat(st);
    if (arrive(dir_fd, meta) && meta.kind == FileKind::Directory) {
      auto child = open_folder(dir_fd, names.back(), meta);
      if (child) {
        open.push_back(std::move(*child));  // `folder` is not used past this point
        continue;
      }
      fail(child.error_text());
    }
    leave(dir_fd, meta);
    names.pop_back();
  }
}

}  // namespace

PosixRoot posix_root(const std::string& path) {
  PosixRoot root{!path.empty() && path[0] == '/' ? "/" : ".", {}};
  size_t at = 0;
  while (at < path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    std::string name = path.substr(at, slash - at);
    if (!name.empty() && name != ".") root.names.push_back(std::move(name));
    at = slash + 1;
  }
  return root;
}

void posix_walk(const PosixRoot& root, const WalkOptions& options,
                const std::function<void(const PosixWalkStep&)>& visit) {
  std::vector<std::string> names;
  auto emit_error = [&](const std::string& text) {
    visit(PosixWalkStep{names, names.size(), {}, error_or_unknown(text)});
  };
  auto own = root_metadata(root);
  if (!own) {
    if (options.min_depth == 0) emit_error(own.error_text());
    return;
  }
  if (options.min_depth == 0) visit(PosixWalkStep{names, 0, *own, {}});
  if (own->kind != FileKind::Directory || options.max_depth == 0) return;
  auto first = open_root_folder(root, *own);
  if (!first) {
    emit_error(first.error_text());
    return;
  }
  // Each entry is visited on arrival, and a folder entered while it is
  // above the deepest level asked for.
  walk_below(
      std::move(*first), names, emit_error,
      [&](int, const FileMetadata& meta) {
        const size_t depth = names.size();
        if (depth >= options.min_depth) visit(PosixWalkStep{names, depth, meta, {}});
        return depth < options.max_depth;
      },
      [](int, const FileMetadata&) {});
}

void posix_walk_contents_first(const PosixRoot& root,
                               const std::function<void(const PosixWalkStep&, WalkedEntry&)>& visit) {
  std::vector<std::string> names;
  NoEntry no_entry;
  auto emit_error = [&](const std::string& text) {
    visit(PosixWalkStep{names, names.size(), {}, error_or_unknown(text)}, no_entry);
  };
  auto first = open_root_folder(root, {});
  if (!first) {
    emit_error(first.error_text());
    return;
  }
  // Every folder is entered, and each entry visited once all inside it
  // was, as an entry of the folder holding it.
  walk_below(
      std::move(*first), names, emit_error, [](int, const FileMetadata&) { return true; },
      [&](int dir_fd, const FileMetadata& meta) {
        PosixEntry entry(dir_fd, names.back());
        visit(PosixWalkStep{names, names.size(), meta, {}}, entry);
      });
}

Result<void> posix_remove_below(const PosixRoot& root, const std::vector<std::string>& names, bool directory) {
  if (names.empty()) return posix_error(EINVAL);  // the root itself is never removed
  for (const auto& n : names) {
    if (!is_plain_name(n)) return posix_error(EINVAL);
  }
  PosixRoot parent = root;
  parent.names.insert(parent.names.end(), names.begin(), names.end() - 1);
  auto dir = open_root(parent);
  if (!dir) return dir.error();
  PosixEntry entry(dir->get(), names.back());
  return directory ? entry.remove_directory() : entry.remove_file();
}

Result<FileMetadata> posix_metadata(const std::string& path, bool follow_links) {
  struct stat st;
  const int rc = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0) return posix_error(errno);
  return from_stat(st);
}

Result<std::vector<std::string>> posix_list_directory(const std::string& path) {
  Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return posix_error(errno);
  return read_names(dir.get());
}

}  // namespace qb
