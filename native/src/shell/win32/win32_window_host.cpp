#include "shell/win32/win32_window_host.h"

#include <algorithm>

namespace qb {

namespace {

constexpr const char* kWindowGoneText = "window not found";

// A handle that names the window it was looked up for; each operation runs
// on the UI thread and finds the window closed if it has gone since.
class Win32WindowHandle : public Window {
 public:
  Win32WindowHandle(std::shared_ptr<UiThread> ui, std::weak_ptr<WebViewWindow> window)
      : ui_(std::move(ui)), window_(std::move(window)) {}

  Result<void> show() override {
    return on_window<void>([](WebViewWindow& w) { return w.show(); });
  }
  Result<void> set_focus() override {
    return on_window<void>([](WebViewWindow& w) { return w.set_focus(); });
  }
  Result<bool> is_visible() override {
    return on_window<bool>([](WebViewWindow& w) { return w.is_visible(); });
  }
  Result<void> close() override {
    return on_window<void>([](WebViewWindow& w) { return w.close(); });
  }

 private:
  template <class T>
  Result<T> on_window(std::function<Result<T>(WebViewWindow&)> operation) {
    std::weak_ptr<WebViewWindow> target = window_;
    return call_on_ui<T>(*ui_, [target, operation]() -> Result<T> {
      auto window = target.lock();
      if (!window || !window->alive()) return make_error(kWindowGoneText);
      return operation(*window);
    });
  }

  std::shared_ptr<UiThread> ui_;
  std::weak_ptr<WebViewWindow> window_;
};

}  // namespace

std::shared_ptr<WebViewWindow> Win32WindowHost::find(const std::string& label) const {
  for (const auto& w : windows_) {
    if (w->alive() && w->label() == label) return w;
  }
  return nullptr;
}

void Win32WindowHost::window_closed() {
  const bool any_open = std::any_of(windows_.begin(), windows_.end(), [](const auto& w) { return w->alive(); });
  if (!any_open && last_closed_) last_closed_();
}

void Win32WindowHost::close_all() {
  // A copy: a close may run code that adds to the list.
  const auto open = windows_;
  for (const auto& w : open) {
    if (w->alive()) (void)w->close();
  }
}

std::shared_ptr<Window> Win32WindowHost::get_window(const std::string& label) {
  auto found = call_on_ui<std::shared_ptr<WebViewWindow>>(
      *ui_, [this, label]() -> Result<std::shared_ptr<WebViewWindow>> { return find(label); });
  if (!found || !*found) return nullptr;
  return std::make_shared<Win32WindowHandle>(ui_, *found);
}

}  // namespace qb
