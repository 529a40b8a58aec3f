#include "shell/webkit/gtk_window_host.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "shell/ui_window_handle.h"

namespace qb {

namespace {

// How long showing a window waits for its page's first frame. The page of
// a hidden window draws offscreen; shown before that, the window would be
// blank on screen. A page slower than this is shown as it is.
constexpr std::chrono::seconds kFirstFrameWait{4};

class GtkWindowHandle : public UiWindowHandle<WebWindow> {
 public:
  using UiWindowHandle::UiWindowHandle;

 private:
  // Off the UI thread only, which must keep running the page meanwhile.
  void before_show() override {
    if (ui().is_current()) return;
    auto drawn = std::make_shared<std::promise<void>>();
    std::future<void> done = drawn->get_future();
    std::weak_ptr<WebWindow> target = window();
    auto waiting = call_on_ui<bool>(ui(), [target, drawn]() -> Result<bool> {
      auto window = target.lock();
      if (!window || !window->alive() || window->first_frame_drawn()) return false;
      window->when_first_frame([drawn] { drawn->set_value(); });
      return true;
    });
    if (waiting && *waiting) done.wait_for(kFirstFrameWait);
  }
};

}  // namespace

void GtkWindowHost::add(std::shared_ptr<WebWindow> window, std::shared_ptr<InvokeChannel> channel) {
  windows_.push_back(std::move(window));
  channels_.push_back(std::move(channel));
}

std::shared_ptr<WebWindow> GtkWindowHost::find(const std::string& label) const {
  for (const auto& w : windows_) {
    if (w->alive() && w->label() == label) return w;
  }
  return nullptr;
}

void GtkWindowHost::window_closed() {
  const bool any_open = std::any_of(windows_.begin(), windows_.end(), [](const auto& w) { return w->alive(); });
  if (!any_open && last_closed_) last_closed_();
}

std::shared_ptr<Window> GtkWindowHost::get_window(const std::string& label) {
  auto found = call_on_ui<std::shared_ptr<WebWindow>>(
      *ui_, [this, label]() -> Result<std::shared_ptr<WebWindow>> { return find(label); });
  if (!found || !*found) return nullptr;
  return std::make_shared<GtkWindowHandle>(ui_, *found);
}

}  // namespace qb
