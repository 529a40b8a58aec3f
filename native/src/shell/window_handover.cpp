/*
 * Hands the screen from the splash to "main": finish_splash shows and focuses main, then closes
 * the splash, and HandOver offers it through WindowControl. A watchdog covers a hand-over that
 * failed or never ran: after a delay it shows main and closes any splash. MainWindowWatch runs it
 * on its own thread, and end() stops it early.
 */
#include "shell/window_handover.h"

namespace qb {

Result<void> finish_splash(WindowHost& host) {
  if (auto main = host.get_window(kMainWindowLabel)) {
    // A failure returns before the splash closes, so the splash never goes while main is hidden.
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
  // An unreadable visibility leaves both windows as they are.
  auto visible = main->is_visible();
  if (!visible) return;
  if (!*visible) {
    // When showing fails, focus is still tried but the splash stays.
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

MainWindowWatch::MainWindowWatch(std::shared_ptr<WindowHost> host, std::chrono::nanoseconds delay) {
  thread_ = std::thread([this, host = std::move(host), delay] {
    {
      std::unique_lock lock(mutex_);
      // End() before the delay returns here, touching no window.
      if (wake_.wait_for(lock, delay, [this] { return ended_; })) return;
    }
    // The wait above has already taken the delay.
    main_window_watchdog(*host, std::chrono::nanoseconds::zero(), [](std::chrono::nanoseconds) {});
  });
}

MainWindowWatch::~MainWindowWatch() { end(); }

void MainWindowWatch::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  wake_.notify_all();
  // A thread cannot join itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

namespace {

class HandOver : public WindowControl {
 public:
  explicit HandOver(std::shared_ptr<WindowHost> host) : host_(std::move(host)) {}
  Result<void> finish_splash() override { return qb::finish_splash(*host_); }

 private:
  std::shared_ptr<WindowHost> host_;
};

}  // namespace

std::shared_ptr<WindowControl> window_control_for(std::shared_ptr<WindowHost> host) {
  return std::make_shared<HandOver>(std::move(host));
}

}  // namespace qb
