#pragma once
// Holds the pages' calls that arrive before the program's setup has
// finished, and lets them through, in arrival order, once it has. The
// windows and their pages start before the database and the shared state
// are ready, so that the splash reaches the screen first; no command may
// run, and none may answer, before that state exists.
//
// Used on the window event loop's thread only; it has no lock of its own.
#include <cstddef>
#include <deque>
#include <functional>

namespace qb {

class StartGate {
 public:
  // At most `limit` calls wait; a page that sends more before the setup
  // ends has the excess refused rather than held without bound.
  explicit StartGate(size_t limit) : limit_(limit) {}

  // Runs `go` now when the gate is open. Otherwise keeps it for open(), or,
  // when `limit` calls already wait, runs `refuse` now instead.
  void pass(std::function<void()> go, const std::function<void()>& refuse);

  // Lets the waiting calls through in arrival order; later calls pass at
  // once. Opening an open gate does nothing.
  void open();

  bool is_open() const { return open_; }
  size_t waiting() const { return held_.size(); }

 private:
  size_t limit_;
  bool open_ = false;
  std::deque<std::function<void()>> held_;
};

// What a page's call is answered when too many wait for the start.
inline constexpr const char* kTooManyEarlyCallsText = "too many calls while the application is starting";

}  // namespace qb
