#pragma once
// The end of a session as Windows runs it, for the tests under Wine, which
// has no log-off: every top-level window of a process is asked whether the
// session may end (WM_QUERYENDSESSION), then told that it ends, or that
// another program cancelled it (WM_ENDSESSION). Windows waits about 5 s for
// a window that holds the end up before its "preventing sign-out" screen,
// where the user signs out anyway, and may end the process as soon as the
// messages have returned. Played by the fake engine inside the desktop
// program (page_end_scenes.cpp) and by qb-log-off around the command tool.
#include <windows.h>

#include <vector>

namespace qb_play {

// What Windows grants a process after its console closes, and a program
// answering WM_ENDSESSION before it shows its "preventing sign-out" screen.
inline constexpr DWORD kSystemEndLimitMs = 5000;
// The exit code of a process Windows ends under it (STATUS_CONTROL_C_EXIT).
inline constexpr UINT kEndedBySystem = 0xC000013A;

// The top-level windows of `process`, hidden ones too: Windows tells the
// session's end to each.
inline std::vector<HWND> top_level_windows_of(DWORD process) {
  struct Search {
    DWORD process;
    std::vector<HWND> found;
  } search{process, {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == s->process) s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Asks each window whether the session may end (a log-off).
inline void ask_session_end(const std::vector<HWND>& windows) {
  for (HWND w : windows) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, kSystemEndLimitMs, &answer);
  }
}

// Tells each window still there that the session's end was cancelled.
inline void tell_session_end_cancelled(const std::vector<HWND>& windows) {
  for (HWND w : windows) {
    DWORD_PTR answer = 0;
    if (!IsWindow(w)) continue;
    SendMessageTimeoutW(w, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_BLOCK, kSystemEndLimitMs, &answer);
  }
}

// Tells each window that the session ends, within Windows' limit for them
// all; true when one held the end up past it. A window gone meanwhile (its
// program ending by itself) holds nothing up.
inline bool tell_session_ends(const std::vector<HWND>& windows) {
  const ULONGLONG at = GetTickCount64();
  for (HWND w : windows) {
    if (!IsWindow(w)) continue;
    const ULONGLONG spent = GetTickCount64() - at;
    if (spent >= kSystemEndLimitMs) return true;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK,
                             static_cast<UINT>(kSystemEndLimitMs - spent), &answer) &&
        GetLastError() == ERROR_TIMEOUT) {
      return true;
    }
  }
  return false;
}

}  // namespace qb_play
