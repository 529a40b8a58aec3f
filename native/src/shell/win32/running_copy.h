#pragma once
// One copy of the program per session. The first copy holds a named mutex
// and, once its loop runs, a hidden top-level window of a known class: a
// later start finds that window, lets the running copy take the foreground
// and asks it to bring its window forward, then ends without an engine or
// the database. The installer and the uninstaller find the same window, ask
// it whether another process runs the program's file, and close the
// program through it (WM_CLOSE) before they touch a file. Being top-level,
// the window also hears the session end.
#include <windows.h>

#include <functional>
#include <string>

namespace qb {

// The class of the running copy's window; the installer script names it too.
inline constexpr const wchar_t* kRunningCopyClass = L"QuillbrightRunningCopy";

enum class OtherCopy {
  // This process is its session's first copy: it holds the copy's mutex
  // until it ends.
  none,
  // Another copy runs and has brought its window to the front.
  brought_forward,
  // Another copy holds the mutex but did not answer within a few seconds:
  // no window of it came up, or its window did not answer.
  not_answering,
};

// Looks for another copy and, when there is one, asks it to come forward.
OtherCopy claim_only_copy(const std::string& identifier);

// What the user is told when the running copy does not answer.
std::string other_copy_not_answering_text();

// The processes besides this one that run this program's own file: another
// user's copy (one runs per session), the loopback mode. Windows keeps a
// running program's file from being replaced, so an installer must not
// close this copy while one of them runs: it would change nothing anyway.
unsigned other_processes_of_this_program();

class RunningCopyWindow {
 public:
  struct Events {
    // Another start of the program asks for its window.
    std::function<void()> bring_forward;
    // The installer (or a tool that closes programs politely) asks the
    // program to end.
    std::function<void()> close;
    // The system asks whether the session may end (log-off, shutdown,
    // restart): every program is asked, and the end may still be cancelled
    // by another one. The answer is always yes.
    std::function<void()> session_end_asked;
    // The session ends: the process may be ended as soon as this returns.
    std::function<void()> session_ending;
    // Another program cancelled the session's end.
    std::function<void()> session_end_cancelled;
  };

  // On the UI thread, before its loop runs.
  explicit RunningCopyWindow(Events events);
  ~RunningCopyWindow();
  RunningCopyWindow(const RunningCopyWindow&) = delete;
  RunningCopyWindow& operator=(const RunningCopyWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  Events events_;
  HWND window_ = nullptr;
};

}  // namespace qb
