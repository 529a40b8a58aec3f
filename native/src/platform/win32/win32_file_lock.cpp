#include "platform/file_lock.h"

#include "platform/win32/win32_util.h"

namespace qb {
namespace {

// The first byte only: a lock may lie beyond the end of the file, and
// every holder asks for the same range, so one byte excludes as well as the
// whole file would.
class Win32FileLock : public FileLock {
 public:
  Win32FileLock(win32::UniqueHandle file, std::string shown) : file_(std::move(file)), shown_(std::move(shown)) {}
  ~Win32FileLock() override { unlock(); }

  Result<bool> try_lock() override {
    if (held_) return true;
    OVERLAPPED at{};
    if (!::LockFileEx(file_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_LOCK_VIOLATION) return false;
      return Error("cannot lock " + shown_ + ": " + win32::error_text(code), windows_error_kind(code));
    }
    held_ = true;
    return true;
  }

  void unlock() override {
    if (!held_) return;
    OVERLAPPED at{};
    ::UnlockFileEx(file_.get(), 0, 1, 0, &at);
    held_ = false;
  }

 private:
  win32::UniqueHandle file_;
  std::string shown_;
  bool held_ = false;
};

}  // namespace

Result<std::unique_ptr<FileLock>> open_file_lock(const std::filesystem::path& path) {
  const std::string shown = win32::from_wide(path.wstring());
  // Shared for everything, so that every process can open it at once; no
  // security attributes, so the handle is not inherited by programs this
  // process starts.
  win32::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD code = ::GetLastError();
    return Error("cannot open " + shown + ": " + win32::error_text(code), windows_error_kind(code));
  }
  return std::unique_ptr<FileLock>(std::make_unique<Win32FileLock>(std::move(file), shown));
}

}  // namespace qb
