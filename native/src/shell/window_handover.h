#pragma once
// Handing the screen from the splash window to the main window.
#include <chrono>
#include <functional>

#include "shell/window_host.h"

namespace qb {

// Shows and focuses "main", then closes "splash". A failure to show or
// focus "main" is the answer and leaves "splash" open; a failed close is
// ignored.
Result<void> finish_splash(WindowHost& host);

// One check after `delay`: if "main" exists and says it is hidden, show and
// focus it; once "main" is on screen, close "splash" if it is still there.
// Every failure is ignored. `sleep` is injectable for tests.
void main_window_watchdog(WindowHost& host, std::chrono::nanoseconds delay,
                          const std::function<void(std::chrono::nanoseconds)>& sleep);

inline constexpr std::chrono::seconds kWatchdogDelay{10};

}  // namespace qb
