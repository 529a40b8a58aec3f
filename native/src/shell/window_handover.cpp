#include "shell/window_handover.h"

namespace qb {

Result<void> finish_splash(WindowHost& host) {
  if (auto main = host.get_window(kMainWindowLabel)) {
    if (auto shown = main->show(); !shown) return shown;
    if (auto focused = main->set_focus(); !focused) return focused;
  }
  if (auto splash = host.get_window(kSplashWindowLabel)) {
    (void)splash->close();
  }
  return Result<void>();
}

void main_window_watchdog(WindowHost& host, std::chrono::nanoseconds delay,
                          const std::function<void(std::chrono::nanoseconds)>& sleep) {
  sleep(delay);
  auto main = host.get_window(kMainWindowLabel);
  if (!main) return;
  auto visible = main->is_visible();
  if (!visible) return;
  if (!*visible) {
    if (!main->show()) {
      (void)main->set_focus();
      return;
    }
    (void)main->set_focus();
  }
  // "main" is on screen now. An always-on-top splash left over it (its
  // hand-over failed half way, or never ran) would cover the app for good.
  if (auto splash = host.get_window(kSplashWindowLabel)) {
    (void)splash->close();
  }
}

}  // namespace qb
