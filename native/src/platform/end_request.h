#pragma once
// The request to end the program: Ctrl+C, the system asking it to stop (a
// termination signal, the console closing, the session ending) or the
// program's own closing road; and the work that must not be cut by it.
//
// One rule for every road that ends the program: once the end was asked,
// no new change starts (begin_uncut_work refuses it), and a change already
// under way runs to its end. The system gives a process only a few seconds
// after a console's close or a session's end, so the closing road ends
// every wait by end_deadline() when one is set.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

// Takes end requests away from their default handling, which would end the
// process at once. REQUIRES: called before any other thread starts, so that
// no later thread is picked to receive a request.
void catch_end_requests();

// Blocks until an end request arrives. REQUIRES: catch_end_requests ran.
void wait_for_end_request();

// Also hears the end of the user's session where the system tells it only
// to windows (Windows: a log-off, a shutdown), for a program without a
// window of its own (the command tool): a hidden top-level window on a
// thread of its own answers it under the rule above. Asked whether the
// session may end, it answers yes, starts no new change and names the
// change under way to the system; told that it ends, it ends the process
// as the console's close does; told that it was cancelled, changes start
// again. Where the session's end arrives as a termination signal (POSIX) it
// does nothing. REQUIRES: catch_end_requests ran.
void hear_session_end();

// What the system grants a process once its console closes or its session
// ends, less the time the process needs to close its database and end.
inline constexpr std::chrono::milliseconds kSystemEndGrace{4000};

// How long the closing road waits for the change under way: longer than
// any change takes (a change held on purpose, QB_PAUSE_AFTER, may take
// longer). A console's close or the session's end grants less, and the
// wait then ends by the system's deadline: a change cut there is settled
// by the next start from its pending entry.
inline constexpr std::chrono::seconds kChangeFinishLimit{10};
// Once no change runs, how long the closing road gives the commands still
// running to answer: the change just finished and any refused since the
// end was asked answer within it; one that makes no change (a question to
// the assistant) is not waited for beyond it.
inline constexpr std::chrono::milliseconds kAnswerMoment{500};

class EndRequests;

// Held by work that must not be cut in two by the end of the process (a
// change between its registry write and its history row).
class UncutWork {
 public:
  UncutWork(UncutWork&& other) noexcept : owner_(other.owner_), id_(other.id_) { other.id_ = 0; }
  UncutWork& operator=(UncutWork&&) = delete;
  UncutWork(const UncutWork&) = delete;
  UncutWork& operator=(const UncutWork&) = delete;
  ~UncutWork();

 private:
  friend class EndRequests;
  UncutWork(EndRequests& owner, unsigned long long id) : owner_(&owner), id_(id) {}
  EndRequests* owner_;
  unsigned long long id_;
};

// The end's state: whether it was asked, by when the system wants the
// process gone, and the work under way. The process has one
// (process_end_requests(), which the functions below use); tests make
// their own. Every member may be called from any thread.
class EndRequests {
 public:
  // True once the end was asked for, by any road above.
  bool requested() const;
  // The program's own closing road (its last window closing, an installer
  // asking it to close) asks for the end. It is not withdrawn.
  void request();
  // The session is about to end (asked) or its end was cancelled by
  // another program (not asked): while it is asked, requested() is true.
  void set_session_end_asked(bool asked);

  // The moment by which the closing road must be done for the system not
  // to end the process under it: set when the console closes, the user
  // logs off or the machine shuts down, none otherwise.
  std::optional<std::chrono::steady_clock::time_point> deadline() const;
  // Sets the deadline unless an earlier one is set.
  void set_deadline(std::chrono::steady_clock::time_point deadline);
  // Until `limit` from now, or the deadline when that comes first.
  std::chrono::steady_clock::time_point wait_until(std::chrono::milliseconds limit) const;

  // Starts work named `what` ("Remove Startup Delay"); none once the end
  // was asked: work either starts before the request (and is waited for)
  // or never.
  std::optional<UncutWork> begin_work(std::string what);
  // The names of the work under way, oldest first, joined by ", "; ""
  // when none runs.
  std::string work_under_way() const;
  // Waits until no work runs or `until` has come; true when none runs.
  bool wait_for_work(std::chrono::steady_clock::time_point until) const;
  // Why begin_work refuses now or has just refused: the program closing
  // (kEndAskedText), or the session ending (kSessionEndAskedText), which
  // also covers a session end asked and cancelled meanwhile.
  const char* refusal_text() const;

 private:
  friend class UncutWork;
  void end_work(unsigned long long id);

  mutable std::mutex mutex_;
  mutable std::condition_variable work_ended_;
  bool asked_ = false;
  bool session_end_asked_ = false;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  unsigned long long next_work_ = 1;
  std::vector<std::pair<unsigned long long, std::string>> work_;
};

// The process's own. Never destroyed: work may end on a thread still
// running while the process ends.
EndRequests& process_end_requests();

inline bool end_requested() { return process_end_requests().requested(); }
inline void request_end() { process_end_requests().request(); }
inline void set_session_end_asked(bool asked) { process_end_requests().set_session_end_asked(asked); }
inline std::optional<std::chrono::steady_clock::time_point> end_deadline() {
  return process_end_requests().deadline();
}
inline void set_end_deadline(std::chrono::steady_clock::time_point deadline) {
  process_end_requests().set_deadline(deadline);
}
inline std::chrono::steady_clock::time_point end_wait_until(std::chrono::milliseconds limit) {
  return process_end_requests().wait_until(limit);
}
inline std::optional<UncutWork> begin_uncut_work(std::string what) {
  return process_end_requests().begin_work(std::move(what));
}
inline std::string uncut_work_under_way() { return process_end_requests().work_under_way(); }
inline bool wait_for_uncut_work(std::chrono::steady_clock::time_point until) {
  return process_end_requests().wait_for_work(until);
}

// The closing road's wait for the change under way: until none runs, up to
// kChangeFinishLimit or the system's deadline when that comes first.
// Answers the line to report when a change is cut off by the end.
std::optional<std::string> finish_change_under_way();

// The text of a change refused since the end was asked.
inline constexpr const char* kEndAskedText = "Quillbright is closing: no new change is started";
// The same while the session's end is asked: another program may still
// cancel it, and the program then goes on.
inline constexpr const char* kSessionEndAskedText = "Windows is ending the session: no new change is started";
inline const char* end_refusal_text() { return process_end_requests().refusal_text(); }

// The reason the system is given while `under_way` (work_under_way()) holds
// the session's end up: its "preventing sign-out" screen shows it.
inline std::string finishing_change_reason(const std::string& under_way) {
  return "Quillbright is finishing a change: " + under_way;
}

}  // namespace qb
