#pragma once
// The one lock every recorded change of a tweak value takes: a single apply
// or restore, a rollback, a profile, a restore point, the fullscreen switch,
// and the settling of what an ended process left pending. It is held from
// the read before the write to the change's history row, and it is shared
// by every process on the same data folder (the program in either mode, the
// command-line tool, a second server) through a file lock there. A change
// and its row are then one step for all of them: no other change of any
// value comes between, the rows are written in the order the changes
// landed, and the newest row of a value is what the registry holds.
//
// Its consequence for the history's journal: while the lock is held, no
// live process is between a pending entry and its row, so every pending
// entry found is one an ended process left behind (history_journal.h).
//
// Lock order: this lock first, then `db`, then the Database's connection.
// Nothing that holds `db` waits for it.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_lock.h"
#include "util/result.h"

namespace qb {

// How long a change waits for another change to end before it is refused.
// A run of every catalogue tweak takes well under a second; a change held
// on purpose (QB_PAUSE_AFTER) may take longer.
inline constexpr std::chrono::milliseconds kChangeLockWait{10000};

// The refusal after `wait`, which starts like every refusal that changed
// nothing: "Nothing was changed: another change of tweak values, in this or
// another Quillbright process, did not end within 10 seconds".
std::string changes_busy_text(std::chrono::milliseconds wait);

class ChangeLock {
 public:
  // Excludes the changes of this process only: for a machine without a data
  // folder (tests that build their state by hand).
  ChangeLock() = default;
  // Also excludes every process that locks the same file.
  explicit ChangeLock(std::unique_ptr<FileLock> file, std::chrono::milliseconds wait = kChangeLockWait)
      : file_(std::move(file)), wait_(wait) {}

  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;

  // The lock, held until this is destroyed.
  class Held {
   public:
    Held(Held&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Held& operator=(Held&&) = delete;
    ~Held();

   private:
    friend class ChangeLock;
    explicit Held(ChangeLock* owner) : owner_(owner) {}
    ChangeLock* owner_;
  };

  // Waits up to the lock's wait. Fails with changes_busy_text (ErrorKind
  // Busy) when another holder
  // keeps it longer, or with the system's text when the file cannot be
  // locked; nothing may be changed then.
  Result<Held> take();

  // Without waiting: none when another holder has the lock now (or the file
  // cannot be locked).
  std::optional<Held> try_take();

 private:
  std::timed_mutex mutex_;  // this process's holders
  std::unique_ptr<FileLock> file_;  // every process's; none: this process only
  std::chrono::milliseconds wait_ = kChangeLockWait;
};

}  // namespace qb
