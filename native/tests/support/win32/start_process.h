#pragma once
// A process started by the programs the tests under Wine play Windows
// with (qb-close-console, qb-log-off, the fake engine's second start).
#include <windows.h>

#include <cstdio>

namespace qb_play {

// CreateProcessW, but for one failure of Wine's own: under a heavy load it
// now and then loses a new process before any of the program's code has
// run, and says ERROR_INTERNAL_ERROR. Nothing of the program ran then, so
// it is started again, three times in all at most; any other failure is
// returned at once, with its error.
inline bool start_process(const wchar_t* program, wchar_t* command_line, bool inherit_handles,
                          STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(program, command_line, nullptr, nullptr, inherit_handles, 0, nullptr, nullptr, &startup,
                       &process)) {
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
      SetLastError(error);
      return false;
    }
    std::fprintf(stderr, "Wine lost the new process before it ran (%lu); starting it again\n", error);
    Sleep(500);
  }
}

}  // namespace qb_play
