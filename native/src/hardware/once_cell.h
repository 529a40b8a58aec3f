#pragma once
// A value computed by the first caller that needs it and kept for the
// process; a caller arriving while it is computed waits for it.
#include <mutex>
#include <optional>

namespace qb {

template <class T>
class OnceCell {
 public:
  // The kept value, or else what `init(keep)` answers. That answer is kept
  // for every later caller unless `init` set `keep` to false (an answer that
  // is only a stand-in, worth asking for again next time). An exception from
  // `init` leaves the cell empty for the next caller.
  template <class F>
  T get_or_init(F&& init) {
    std::lock_guard lock(mutex_);
    if (value_) return *value_;
    bool keep = true;
    T value = init(keep);
    if (keep) value_ = value;
    return value;
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
};

}  // namespace qb
