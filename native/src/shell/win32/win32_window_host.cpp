#include "shell/win32/win32_window_host.h"

#include <algorithm>

#include "shell/ui_window_handle.h"

namespace qb {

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
  return std::make_shared<UiWindowHandle<WebViewWindow>>(ui_, *found);
}

}  // namespace qb
