#include "platform/win32/win32_file_system.h"

#include <vector>

#include "platform/path_names.h"
#include "platform/win32/win32_util.h"

namespace qb {
namespace {

// FileDispositionInfoEx (Windows 10 1607 and later); older SDK headers lack
// the enumerator.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

FileMetadata from_attributes(DWORD attributes, uint64_t length) {
  FileMetadata m;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    m.kind = FileKind::Link;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    m.kind = FileKind::Directory;
  } else {
    m.kind = FileKind::File;
  }
  m.length = length;
  return m;
}

std::wstring join(const std::wstring& dir, const std::wstring& name) {
  if (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/')) return dir + name;
  return dir + L"\\" + name;
}

// Whether the directory entry at `path` itself is a reparse point, as its
// folder lists it. Windows reports a junction or symbolic link both on the
// entry and on a handle opened with FILE_FLAG_OPEN_REPARSE_POINT; Wine, which
// keeps links as the host's symbolic links, only on the entry (its handles
// lead to the target), so every no-follow check asks both.
bool entry_is_reparse_point(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

Result<FileMetadata> handle_metadata(const std::wstring& path, bool follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  win32::UniqueHandle h(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      flags, nullptr));
  if (!h.valid()) return win32::last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info)) return win32::last_error();
  DWORD attributes = info.dwFileAttributes;
  if (follow) {
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT);
  } else if (entry_is_reparse_point(path)) {
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  }
  return from_attributes(attributes, (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

// Calls `each` with every entry of the folder `dir` but "." and "..", with
// the metadata its listing gives; answers the error that ended the listing
// early, or ERROR_SUCCESS.
DWORD for_each_listed(const std::wstring& dir,
                      const std::function<void(const std::wstring& name, const FileMetadata&)>& each) {
  WIN32_FIND_DATAW data;
  const std::wstring pattern = join(dir, L"*");
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError();
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    each(name, from_attributes(data.dwFileAttributes,
                               (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow));
  } while (::FindNextFileW(find, &data));
  const DWORD last = ::GetLastError();
  ::FindClose(find);
  return last == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : last;
}

struct Walker {
  const WalkOptions& options;
  const std::function<void(const WalkItem&)>& visit;

  void error_item(const std::wstring& path, size_t depth, DWORD code) {
    WalkItem item;
    item.path = win32::from_wide(path);
    item.depth = depth;
    item.error = win32::error_text(code);
    visit(item);
  }

  void walk_folder(const std::wstring& dir, size_t dir_depth) {
    const size_t depth = dir_depth + 1;
    const DWORD failed = for_each_listed(dir, [&](const std::wstring& name, const FileMetadata& meta) {
      const std::wstring path = join(dir, name);
      if (depth >= options.min_depth) visit(WalkItem{win32::from_wide(path), depth, meta, {}});
      if (meta.kind == FileKind::Directory && depth < options.max_depth) walk_folder(path, depth);
    });
    if (failed != ERROR_SUCCESS) error_item(dir, dir_depth, failed);
  }
};

// Opens the folder `path` without following a reparse point and without
// delete sharing, and holds it; fails on a reparse point or a file.
Result<void> hold_folder(const std::wstring& path, std::vector<win32::UniqueHandle>& held) {
  win32::UniqueHandle h(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
  if (!h.valid()) return win32::last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info)) return win32::last_error();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      entry_is_reparse_point(path)) {
    return win32::error(ERROR_PATH_NOT_FOUND);
  }
  held.push_back(std::move(h));
  return {};
}

// Holds every folder from the volume root ("C:\", "\\server\share\") down to
// `path`, the last one included only when `include_last`: a folder the
// cleanup is given may lie behind a junction a user put in an earlier
// component, and that must not lead the walk or a deletion elsewhere.
Result<void> hold_path(const std::wstring& path, bool include_last, std::vector<win32::UniqueHandle>& held) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return win32::last_error();
  std::wstring full(size, L'\0');
  const DWORD n = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return win32::last_error();
  full.resize(n);
  std::wstring prefix;
  std::wstring rest = full;
  bool unc = false;
  if (rest.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    prefix = L"\\\\?\\UNC\\";
    unc = true;
  } else if (rest.rfind(L"\\\\?\\", 0) == 0 || rest.rfind(L"\\\\.\\", 0) == 0) {
    prefix = rest.substr(0, 4);
  } else if (rest.rfind(L"\\\\", 0) == 0) {
    prefix = L"\\\\";
    unc = true;
  }
  rest = rest.substr(prefix.size());
  std::vector<std::wstring> names;
  std::wstring cur;
  for (wchar_t c : rest) {
    if (c == L'\\' || c == L'/') {
      if (!cur.empty()) names.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) names.push_back(std::move(cur));
  // The volume root: a drive, or a server and share.
  const size_t volume_names = unc ? 2 : 1;
  if (names.size() < volume_names) return win32::error(ERROR_INVALID_NAME);
  std::wstring current = prefix;
  for (size_t i = 0; i < volume_names; ++i) current += names[i] + L"\\";
  const size_t end = include_last ? names.size() : (names.size() > volume_names ? names.size() - 1 : volume_names);
  for (size_t i = volume_names; i < end; ++i) {
    current = join(current, names[i]);
    if (auto held_one = hold_folder(current, held); !held_one) return held_one;
  }
  return {};
}

// Opens every folder from the volume root down to the entry's parent without
// following reparse points and without delete sharing, then the entry
// itself for deletion.
Result<void> delete_below(const std::string& root, const std::string& path, bool directory) {
  auto names = names_below(root, path, "\\/", true);
  if (!names) return win32::error(ERROR_INVALID_PARAMETER);
  std::vector<win32::UniqueHandle> held;
  std::wstring current = win32::to_wide(root);
  if (auto chain = hold_path(current, /*include_last=*/true, held); !chain) return chain;
  for (size_t i = 0; i + 1 < names->size(); ++i) {
    current = join(current, win32::to_wide((*names)[i]));
    if (auto held_one = hold_folder(current, held); !held_one) return held_one;
  }
  const std::wstring target = join(current, win32::to_wide(names->back()));
  win32::UniqueHandle h(::CreateFileW(target.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return win32::last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info)) return win32::last_error();
  const bool is_link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || entry_is_reparse_point(target);
  const bool is_dir = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  if (!directory && is_dir && !is_link) return win32::error(ERROR_ACCESS_DENIED);
  if (directory && !is_dir && !is_link) return win32::error(ERROR_DIRECTORY);

  FILE_DISPOSITION_INFO_EX ex{};
  ex.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
             FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE;
  if (::SetFileInformationByHandle(h.get(), kFileDispositionInfoEx, &ex, sizeof ex)) return {};
  // Older systems lack the extended form: clear read-only, then delete.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO plain{};
  plain.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(h.get(), FileDispositionInfo, &plain, sizeof plain)) return win32::last_error();
  return {};
}

// An entry met by walk_contents_first, acted on by its path; the deletions
// hold the whole chain of folders above it as delete_below does.
class PathEntry : public WalkedEntry {
 public:
  PathEntry(Win32FileSystem& fs, const std::string& root, const std::string& path)
      : fs_(fs), root_(root), path_(path) {}
  Result<FileMetadata> target_metadata() override { return handle_metadata(win32::to_wide(path_), true); }
  Result<std::vector<std::string>> list_target() override { return fs_.list_directory(path_); }
  Result<void> remove_file() override { return delete_below(root_, path_, false); }
  Result<void> remove_directory() override { return delete_below(root_, path_, true); }

 private:
  Win32FileSystem& fs_;
  const std::string& root_;
  const std::string& path_;
};

class NoEntry : public WalkedEntry {
 public:
  Result<FileMetadata> target_metadata() override { return win32::error(ERROR_INVALID_PARAMETER); }
  Result<std::vector<std::string>> list_target() override { return win32::error(ERROR_INVALID_PARAMETER); }
  Result<void> remove_file() override { return win32::error(ERROR_INVALID_PARAMETER); }
  Result<void> remove_directory() override { return win32::error(ERROR_INVALID_PARAMETER); }
};

struct ContentsWalker {
  Win32FileSystem& fs;
  const std::string& root;
  const std::function<void(const WalkItem&, WalkedEntry&)>& visit;

  void error_item(const std::wstring& path, size_t depth, DWORD code) {
    NoEntry none;
    visit(WalkItem{win32::from_wide(path), depth, {}, win32::error_text(code)}, none);
  }

  // The folder's names are read whole before any of them is visited.
  void walk_folder(const std::wstring& dir, size_t dir_depth) {
    std::vector<std::pair<std::wstring, FileMetadata>> entries;
    const DWORD failed = for_each_listed(
        dir, [&](const std::wstring& name, const FileMetadata& meta) { entries.emplace_back(join(dir, name), meta); });
    if (failed != ERROR_SUCCESS) error_item(dir, dir_depth, failed);
    for (const auto& [path, meta] : entries) {
      if (meta.kind == FileKind::Directory) walk_folder(path, dir_depth + 1);
      const std::string item_path = win32::from_wide(path);
      PathEntry entry(fs, root, item_path);
      visit(WalkItem{item_path, dir_depth + 1, meta, {}}, entry);
    }
  }
};

}  // namespace

void Win32FileSystem::walk(const std::string& root, const WalkOptions& options,
                           const std::function<void(const WalkItem&)>& visit) {
  Walker walker{options, visit};
  const std::wstring wroot = win32::to_wide(root);
  std::vector<win32::UniqueHandle> held;
  Result<FileMetadata> meta = [&]() -> Result<FileMetadata> {
    if (auto chain = hold_path(wroot, /*include_last=*/false, held); !chain) return chain.error();
    return handle_metadata(wroot, false);
  }();
  if (!meta) {
    if (options.min_depth == 0) visit(WalkItem{root, 0, {}, meta.error_text()});
    return;
  }
  if (options.min_depth == 0) visit(WalkItem{root, 0, *meta, {}});
  if (meta->kind != FileKind::Directory || options.max_depth == 0) return;
  if (auto held_root = hold_folder(wroot, held); !held_root) {
    visit(WalkItem{root, 0, {}, held_root.error_text()});
    return;
  }
  walker.walk_folder(wroot, 0);
}

void Win32FileSystem::walk_contents_first(const std::string& root,
                                          const std::function<void(const WalkItem&, WalkedEntry&)>& visit) {
  const std::wstring wroot = win32::to_wide(root);
  std::vector<win32::UniqueHandle> held;
  if (auto chain = hold_path(wroot, /*include_last=*/true, held); !chain) {
    NoEntry none;
    visit(WalkItem{root, 0, {}, chain.error_text()}, none);
    return;
  }
  ContentsWalker{*this, root, visit}.walk_folder(wroot, 0);
}

Result<FileMetadata> Win32FileSystem::metadata(const std::string& path) {
  return handle_metadata(win32::to_wide(path), true);
}

Result<FileMetadata> Win32FileSystem::link_metadata(const std::string& path) {
  return handle_metadata(win32::to_wide(path), false);
}

Result<std::vector<std::string>> Win32FileSystem::list_directory(const std::string& path) {
  std::vector<std::string> names;
  const DWORD failed = for_each_listed(
      win32::to_wide(path), [&](const std::wstring& name, const FileMetadata&) { names.push_back(win32::from_wide(name)); });
  if (failed != ERROR_SUCCESS) return win32::error(failed);
  return names;
}

Result<void> Win32FileSystem::remove_file(const std::string& root, const std::string& path) {
  return delete_below(root, path, false);
}

Result<void> Win32FileSystem::remove_directory(const std::string& root, const std::string& path) {
  return delete_below(root, path, true);
}

std::filesystem::path Win32FileSystem::host_path(const std::string& path) {
  return std::filesystem::path(win32::to_wide(path));
}

}  // namespace qb
