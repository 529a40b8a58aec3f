#pragma once
// The window framework's window operations for the desktop windows. Callers
// on any thread are served on the UI thread and wait for the answer; the
// windows themselves are only touched there.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui_thread_call.h"
#include "shell/webkit/invoke_channel.h"
#include "shell/webkit/web_window.h"
#include "shell/window_host.h"

namespace qb {

class GtkWindowHost : public WindowHost {
 public:
  explicit GtkWindowHost(std::shared_ptr<UiThread> ui) : ui_(std::move(ui)) {}

  // UI thread only. The host keeps the window and its channel for the rest
  // of the process, also once closed, since late signals and answers may
  // still name them.
  void add(std::shared_ptr<WebWindow> window, std::shared_ptr<InvokeChannel> channel);
  // UI thread only: the open window of that label, or null.
  std::shared_ptr<WebWindow> find(const std::string& label) const;
  // UI thread only: runs once when no window is open any more.
  void on_last_closed(std::function<void()> done) { last_closed_ = std::move(done); }
  // UI thread only: to be called by a window that has just closed.
  void window_closed();

  std::shared_ptr<Window> get_window(const std::string& label) override;

 private:
  std::shared_ptr<UiThread> ui_;
  std::vector<std::shared_ptr<WebWindow>> windows_;
  std::vector<std::shared_ptr<InvokeChannel>> channels_;
  std::function<void()> last_closed_;
};

}  // namespace qb
