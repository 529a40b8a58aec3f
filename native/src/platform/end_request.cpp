#include "platform/end_request.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace qb {

namespace {

struct EndState {
  std::mutex mutex;
  bool asked = false;
  bool session_end_asked = false;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  unsigned long long next_work = 1;
  std::vector<std::pair<unsigned long long, std::string>> work;
};

EndState& state() {
  // Never destroyed: work may end on a thread still running while the
  // process ends.
  static EndState* const shared = new EndState;
  return *shared;
}

}  // namespace

bool end_requested() {
  std::lock_guard lock(state().mutex);
  return state().asked || state().session_end_asked;
}

void request_end() {
  std::lock_guard lock(state().mutex);
  state().asked = true;
}

void set_session_end_asked(bool asked) {
  std::lock_guard lock(state().mutex);
  state().session_end_asked = asked;
}

std::optional<std::chrono::steady_clock::time_point> end_deadline() {
  std::lock_guard lock(state().mutex);
  return state().deadline;
}

void set_end_deadline(std::chrono::steady_clock::time_point deadline) {
  std::lock_guard lock(state().mutex);
  if (!state().deadline || deadline < *state().deadline) state().deadline = deadline;
}

std::chrono::steady_clock::time_point end_wait_until(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  const auto deadline = end_deadline();
  return deadline && *deadline < until ? *deadline : until;
}

std::optional<UncutWork> begin_uncut_work(std::string what) {
  std::lock_guard lock(state().mutex);
  // Checked under the same lock the request takes: work either started
  // before the end was asked (and is waited for) or never starts.
  if (state().asked || state().session_end_asked) return std::nullopt;
  const unsigned long long id = state().next_work++;
  state().work.emplace_back(id, std::move(what));
  return UncutWork(id);
}

UncutWork::~UncutWork() {
  if (id_ == 0) return;
  std::lock_guard lock(state().mutex);
  auto& work = state().work;
  for (auto it = work.begin(); it != work.end(); ++it) {
    if (it->first == id_) {
      work.erase(it);
      break;
    }
  }
}

std::string uncut_work_under_way() {
  std::lock_guard lock(state().mutex);
  std::string names;
  for (const auto& [id, what] : state().work) {
    if (!names.empty()) names += ", ";
    names += what;
  }
  return names;
}

}  // namespace qb
