#include "shell/start_gate.h"

#include <utility>

namespace qb {

void StartGate::pass(std::function<void()> go, const std::function<void()>& refuse) {
  if (open_) {
    go();
    return;
  }
  if (held_.size() >= limit_) {
    if (refuse) refuse();
    return;
  }
  held_.push_back(std::move(go));
}

void StartGate::open() {
  if (open_) return;
  open_ = true;
  // Taken out before any runs, so a call that reaches the gate again from
  // inside one of them finds it open and a queue no longer being walked.
  std::deque<std::function<void()>> waiting;
  waiting.swap(held_);
  for (auto& go : waiting) go();
}

}  // namespace qb
