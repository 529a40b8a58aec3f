#pragma once
// One copy of the program per session. The first copy holds a named mutex
// and, once its loop runs, a hidden top-level window of a known class: a
// later start finds that window, lets the running copy take the foreground
// and asks it to bring "main" forward, then ends without an engine or the
// database. The installer and the uninstaller find the same window and
// close the program through it (WM_CLOSE) before they touch a file. Being
// top-level, the window also hears the session end.
#include <windows.h>

#include <functional>
#include <string>

namespace qb {

// The class of the running copy's window; the installer script names it too.
inline constexpr const wchar_t* kRunningCopyClass = L"QuillbrightRunningCopy";

// True when this process is its session's first copy of the program: it
// then holds the copy's mutex until it ends. False when another copy runs:
// that copy has been asked to bring "main" to the front (once its window
// is up, waited for a few seconds).
bool claim_only_copy(const std::string& identifier);

class RunningCopyWindow {
 public:
  struct Events {
    // Another start of the program asks for "main".
    std::function<void()> bring_forward;
    // The installer (or a tool that closes programs politely) asks the
    // program to end.
    std::function<void()> close;
    // The session ends (log-off, shutdown, restart): the process may be
    // ended as soon as this returns.
    std::function<void()> session_ending;
  };

  // On the UI thread, before its loop runs.
  explicit RunningCopyWindow(Events events);
  ~RunningCopyWindow();
  RunningCopyWindow(const RunningCopyWindow&) = delete;
  RunningCopyWindow& operator=(const RunningCopyWindow&) = delete;

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  Events events_;
  HWND window_ = nullptr;
};

}  // namespace qb
