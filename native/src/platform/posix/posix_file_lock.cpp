#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/posix/posix_error.h"
#include "platform/posix/unique_fd.h"

namespace qb {
namespace {

// flock, not fcntl's record locks: those belong to the process, so two
// threads (or two objects) of one process would never exclude each other,
// and closing any descriptor of the file would drop them.
class PosixFileLock : public FileLock {
 public:
  PosixFileLock(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  ~PosixFileLock() override { unlock(); }

  Result<bool> try_lock() override {
    if (held_) return true;
    while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return false;
      return posix_error(errno, "cannot lock " + path_.string() + ": ");
    }
    held_ = true;
    return true;
  }

  void unlock() override {
    if (!held_) return;
    ::flock(fd_.get(), LOCK_UN);
    held_ = false;
  }

 private:
  UniqueFd fd_;
  std::filesystem::path path_;
  bool held_ = false;
};

}  // namespace

Result<std::unique_ptr<FileLock>> open_file_lock(const std::filesystem::path& path) {
  // O_CLOEXEC: a program started while the lock is held would otherwise
  // share the open file and hold the lock past this process's end.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
  if (!fd.ok()) return posix_error(errno, "cannot open " + path.string() + ": ");
  return std::unique_ptr<FileLock>(std::make_unique<PosixFileLock>(std::move(fd), path));
}

}  // namespace qb
