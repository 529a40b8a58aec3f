#pragma once
// The window operations of the application core for the Windows host's
// windows. Callers on any thread are served on the UI thread and wait for
// the answer; the windows themselves are only touched there.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui_thread_call.h"
#include "shell/win32/webview_window.h"
#include "shell/window_host.h"

namespace qb {

class Win32WindowHost : public WindowHost {
 public:
  explicit Win32WindowHost(std::shared_ptr<UiThread> ui) : ui_(std::move(ui)) {}

  // UI thread only. The host keeps every window for the rest of the
  // process, also once closed, since late events and answers may name it.
  void add(std::shared_ptr<WebViewWindow> window) { windows_.push_back(std::move(window)); }
  // UI thread only: the open window of that label, or null.
  std::shared_ptr<WebViewWindow> find(const std::string& label) const;
  // UI thread only: runs once when no window is open any more.
  void on_last_closed(std::function<void()> done) { last_closed_ = std::move(done); }
  // UI thread only: to be called by a window that has just closed.
  void window_closed();
  // UI thread only: closes every open window as a user's close would, views
  // first; the last one's close runs on_last_closed.
  void close_all();

  std::shared_ptr<Window> get_window(const std::string& label) override;

 private:
  std::shared_ptr<UiThread> ui_;
  std::vector<std::shared_ptr<WebViewWindow>> windows_;
  std::function<void()> last_closed_;
};

}  // namespace qb
