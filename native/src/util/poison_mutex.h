#pragma once
// A mutex around shared state that can be left half-changed. A guard that is
// destroyed while an exception unwinds through its holder marks the lock
// broken for the rest of the process; every later lock attempt then fails
// with kPoisonedLockText instead of handing out state of unknown shape.
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "util/result.h"

namespace qb {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

template <class T>
class PoisonMutex {
 public:
  template <class... Args>
  explicit PoisonMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}

  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), exceptions_at_lock_(other.exceptions_at_lock_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (!owner_) return;
      if (std::uncaught_exceptions() > exceptions_at_lock_) owner_->poisoned_.store(true);
      owner_->mutex_.unlock();
    }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class PoisonMutex;
    explicit Guard(PoisonMutex* owner) : owner_(owner), exceptions_at_lock_(std::uncaught_exceptions()) {}
    PoisonMutex* owner_;
    int exceptions_at_lock_;
  };

  Result<Guard> lock() {
    mutex_.lock();
    if (poisoned_.load()) {
      mutex_.unlock();
      return make_error(kPoisonedLockText);
    }
    return Guard(this);
  }

  bool is_poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_;
};

}  // namespace qb
