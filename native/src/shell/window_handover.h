#pragma once
// Handing the screen from the splash window to the main window.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/window_host.h"
#include "state/window_control.h"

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

// The watchdog on a thread of its own, holding the host it checks. Ending
// the watch (or destroying it) cuts the wait short and joins the thread, so
// the check never runs while the program is ending: a detached thread would
// wake inside the process's exit and call into a host being taken down.
class MainWindowWatch {
 public:
  MainWindowWatch(std::shared_ptr<WindowHost> host, std::chrono::nanoseconds delay);
  ~MainWindowWatch();
  MainWindowWatch(const MainWindowWatch&) = delete;
  MainWindowWatch& operator=(const MainWindowWatch&) = delete;

  // Waits for a check already under way; a later one never runs.
  void end();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ended_ = false;
  std::thread thread_;
};

// What the commands see of `host`: the hand-over above.
std::shared_ptr<WindowControl> window_control_for(std::shared_ptr<WindowHost> host);

}  // namespace qb
