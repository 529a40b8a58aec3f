#pragma once
// Windows as plain state, with a switch per operation to make it fail, and a
// log of what was asked of them.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/window_host.h"

namespace qb::test {

class FakeWindowHost : public WindowHost {
 public:
  struct State {
    bool visible = false;
    bool focused = false;
    bool fail_show = false;
    bool fail_focus = false;
    bool fail_visible = false;
    bool fail_close = false;
  };

  void add(const std::string& label, bool visible) { windows_[label].visible = visible; }
  State& window(const std::string& label) { return windows_.at(label); }
  bool has(const std::string& label) { return windows_.count(label) != 0; }
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  std::shared_ptr<Window> get_window(const std::string& label) override;

 private:
  friend class FakeWindow;
  std::mutex mutex_;
  std::map<std::string, State> windows_;
  std::vector<std::string> log_;
};

}  // namespace qb::test
