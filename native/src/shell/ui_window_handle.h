#pragma once
// The Window a host hands out for one of its windows, whatever the engine:
// it names the window it was looked up for, runs each operation on the UI
// thread, and finds the window closed if it has gone since. `W` is the
// engine's window class, with show, set_focus, is_visible, close and alive.
#include <functional>
#include <memory>
#include <utility>

#include "shell/ui_thread_call.h"
#include "shell/window_host.h"

namespace qb {

template <class W>
class UiWindowHandle : public Window {
 public:
  UiWindowHandle(std::shared_ptr<UiThread> ui, std::weak_ptr<W> window) : ui_(std::move(ui)), window_(std::move(window)) {}

  Result<void> show() override {
    before_show();
    return on_window<void>([](W& w) { return w.show(); });
  }
  Result<void> set_focus() override {
    return on_window<void>([](W& w) { return w.set_focus(); });
  }
  Result<bool> is_visible() override {
    return on_window<bool>([](W& w) { return w.is_visible(); });
  }
  Result<void> close() override {
    return on_window<void>([](W& w) { return w.close(); });
  }

 protected:
  // What an engine must wait for before its window may be shown.
  virtual void before_show() {}

  template <class T>
  Result<T> on_window(std::function<Result<T>(W&)> operation) {
    std::weak_ptr<W> target = window_;
    return call_on_ui<T>(*ui_, [target, operation]() -> Result<T> {
      auto window = target.lock();
      if (!window || !window->alive()) return make_error(kWindowGoneText);
      return operation(*window);
    });
  }

  UiThread& ui() { return *ui_; }
  const std::weak_ptr<W>& window() const { return window_; }

 private:
  std::shared_ptr<UiThread> ui_;
  std::weak_ptr<W> window_;
};

}  // namespace qb
