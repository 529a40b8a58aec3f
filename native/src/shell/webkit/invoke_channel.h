#pragma once
// The invoke channel of one window: the bridge script runs at the start of
// every own-origin document, pages post their invokes to a script-message
// handler, and each answer is handed back to the page as data on the UI
// thread.
#include <memory>
#include <string>

#include "state/invocation.h"
#include "shell/app_context.h"
#include "shell/page_message_road.h"
#include "shell/start_gate.h"
#include "shell/ui_thread_call.h"
#include "shell/webkit/web_window.h"

namespace qb {

class InvokeChannel : public std::enable_shared_from_this<InvokeChannel> {
 public:
  // `context` and `gate` must outlive the window loop. Calls wait at `gate` until the
  // program's setup has finished, then go to `commands`.
  InvokeChannel(std::shared_ptr<WebWindow> window, const AppContext& context, CommandRoad commands,
                std::shared_ptr<UiThread> ui, StartGate& gate, WindowTrace trace);
  ~InvokeChannel();

  // Installs the bridge script and the message handler in the window's
  // content manager; call before the window loads its page.
  void install();

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  void receive(const std::string& text);
  void deliver(const PageAnswer& done);
  void trace(const std::string& line) const;

  std::shared_ptr<WebWindow> window_;
  const AppContext& context_;
  CommandRoad commands_;
  std::shared_ptr<UiThread> ui_;
  StartGate& gate_;
  WindowTrace trace_;
  gulong handler_id_ = 0;
};

}  // namespace qb
