#pragma once
// The system's own lock on a file, which every process that opens the same
// file shares: flock on the whole file on POSIX, LockFileEx on its first
// byte on Windows. Two FileLocks on one path exclude each other, also inside
// one process (the lock belongs to the open file, not to the process), and
// the system gives the lock up when its holder ends, however it ends: a
// process that is killed or crashes leaves no lock behind. The lock is
// advisory: it keeps out only those who ask for it; the file's content is
// never read or written.
#include <filesystem>
#include <memory>

#include "util/result.h"

namespace qb {

class FileLock {
 public:
  virtual ~FileLock() = default;  // gives the lock up when held

  // Takes the lock without waiting. True: this object holds it now (also
  // when it held it already). False: another holder has it. An error when
  // the system cannot be asked (a file system without locks, say).
  virtual Result<bool> try_lock() = 0;

  // Gives the lock up; nothing when it is not held.
  virtual void unlock() = 0;
};

// Opens `path` for its lock, creating an empty file when there is none; the
// file stays when the lock goes. The handle is not passed on to programs the
// process starts, so a tool it runs cannot keep the lock alive. Fails with
// the system's text, naming the file.
Result<std::unique_ptr<FileLock>> open_file_lock(const std::filesystem::path& path);

}  // namespace qb
