#include "platform/end_request.h"

namespace qb {

bool EndRequests::requested() const {
  std::lock_guard lock(mutex_);
  return asked_ || session_end_asked_;
}

void EndRequests::request() {
  std::lock_guard lock(mutex_);
  asked_ = true;
}

void EndRequests::set_session_end_asked(bool asked) {
  std::lock_guard lock(mutex_);
  session_end_asked_ = asked;
}

std::optional<std::chrono::steady_clock::time_point> EndRequests::deadline() const {
  std::lock_guard lock(mutex_);
  return deadline_;
}

void EndRequests::set_deadline(std::chrono::steady_clock::time_point deadline) {
  std::lock_guard lock(mutex_);
  if (!deadline_ || deadline < *deadline_) deadline_ = deadline;
}

std::chrono::steady_clock::time_point EndRequests::wait_until(std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  const auto by = deadline();
  return by && *by < until ? *by : until;
}

std::optional<UncutWork> EndRequests::begin_work(std::string what) {
  std::lock_guard lock(mutex_);
  // Checked under the lock the request takes.
  if (asked_ || session_end_asked_) return std::nullopt;
  const unsigned long long id = next_work_++;
  work_.emplace_back(id, std::move(what));
  return UncutWork(*this, id);
}

std::string EndRequests::work_under_way() const {
  std::lock_guard lock(mutex_);
  std::string names;
  for (const auto& [id, what] : work_) {
    if (!names.empty()) names += ", ";
    names += what;
  }
  return names;
}

bool EndRequests::wait_for_work(std::chrono::steady_clock::time_point until) const {
  std::unique_lock lock(mutex_);
  return work_ended_.wait_until(lock, until, [this] { return work_.empty(); });
}

const char* EndRequests::refusal_text() const {
  std::lock_guard lock(mutex_);
  // Only the program's own close refuses without the session: a session end
  // cancelled since the refusal still explains it.
  return asked_ && !session_end_asked_ ? kEndAskedText : kSessionEndAskedText;
}

void EndRequests::end_work(unsigned long long id) {
  {
    std::lock_guard lock(mutex_);
    for (auto it = work_.begin(); it != work_.end(); ++it) {
      if (it->first == id) {
        work_.erase(it);
        break;
      }
    }
  }
  work_ended_.notify_all();
}

UncutWork::~UncutWork() {
  if (id_ != 0) owner_->end_work(id_);
}

std::optional<std::string> finish_change_under_way() {
  if (wait_for_uncut_work(end_wait_until(kChangeFinishLimit))) return std::nullopt;
  return "A change was still running when Quillbright had to end; it is cut off: " + uncut_work_under_way();
}

EndRequests& process_end_requests() {
  static EndRequests* const requests = new EndRequests;
  return *requests;
}

}  // namespace qb
