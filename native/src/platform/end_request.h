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
#include <optional>
#include <string>

namespace qb {

// Takes end requests away from their default handling, which would end the
// process at once. REQUIRES: called before any other thread starts, so that
// no later thread is picked to receive a request.
void catch_end_requests();

// Blocks until an end request arrives. REQUIRES: catch_end_requests ran.
void wait_for_end_request();

// True once the end was asked for, by any road above. Any thread.
bool end_requested();

// The program's own closing road (its last window closing, an installer
// asking it to close) asks for the end. It is not withdrawn. Any thread.
void request_end();

// The session is about to end (asked) or its end was cancelled by another
// program (not asked): while it is asked, end_requested() is true. Any
// thread.
void set_session_end_asked(bool asked);

// The moment by which the closing road must be done for the system not to
// end the process under it: set when the console closes, the user logs off
// or the machine shuts down (set_end_deadline), none otherwise. Any thread.
std::optional<std::chrono::steady_clock::time_point> end_deadline();
// Sets the deadline unless an earlier one is set. Any thread.
void set_end_deadline(std::chrono::steady_clock::time_point deadline);
// What the system grants a process once its console closes or its session
// ends, less the time the process needs to close its database and end.
inline constexpr std::chrono::milliseconds kSystemEndGrace{4000};

// Until `limit` from now, or the end's deadline when that comes first.
std::chrono::steady_clock::time_point end_wait_until(std::chrono::milliseconds limit);

// Held by work that must not be cut in two by the end of the process (a
// change between its registry write and its history row).
class UncutWork {
 public:
  UncutWork(UncutWork&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  UncutWork& operator=(UncutWork&&) = delete;
  UncutWork(const UncutWork&) = delete;
  UncutWork& operator=(const UncutWork&) = delete;
  ~UncutWork();

 private:
  friend std::optional<UncutWork> begin_uncut_work(std::string what);
  explicit UncutWork(unsigned long long id) : id_(id) {}
  unsigned long long id_;
};

// Starts work named `what` ("Remove Startup Delay"); none once the end was
// asked. Any thread.
std::optional<UncutWork> begin_uncut_work(std::string what);

// The names of the work under way, oldest first, joined by ", "; "" when
// none runs. Any thread.
std::string uncut_work_under_way();

// The text of a change refused since the end was asked.
inline constexpr const char* kEndAskedText = "Quillbright is closing: no new change is started";

}  // namespace qb
