#pragma once
// What the host asks of the engine for one window's page: every request
// answered from the embedded front end, the bridge script in every document,
// page messages through the shared road with answers to the document that
// asked, navigation kept to the own origin, no new windows, no permissions,
// the page's alert/confirm/prompt as message boxes of its window, a page
// whose process ended reloaded once, a hung page asked about once (wait or
// reload), downloads into the user's Downloads
// folder under a name that replaces nothing (and a failed one told to the
// page).
#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>

#include "state/invocation.h"
#include "shell/app_context.h"
#include "shell/start_gate.h"
#include "shell/ui_thread_call.h"
#include "shell/win32/com_handler.h"
#include "shell/win32/webview_window.h"

namespace qb {

struct PageServices {
  // All of these outlive the message loop.
  const AppContext* context = nullptr;
  // Where the pages' invokes go, once they have passed `gate`.
  CommandRoad commands;
  StartGate* gate = nullptr;
  std::shared_ptr<UiThread> ui;
  ComRef<ICoreWebView2Environment> environment;
  WindowTrace trace;
  // False: nothing opens a message box (tests, scripted runs); the page's
  // own questions are then answered with Cancel.
  bool dialogs = true;
  // Tells the user the engine failed for good and ends the program.
  std::function<void(const std::string&)> end_with_failure;
  // The engine's browser process has ended, and every view with it; `text`
  // is what the user is told when nothing explains it.
  std::function<void(const std::string&)> engine_ended;
  // Called each time a document of the window has finished loading, or
  // failed to; may be empty.
  std::function<void()> page_done;
};

// Wires the window's view (after WebViewWindow::attach), then loads its
// page once the bridge script is in place for the first document. UI
// thread only.
void open_page(const std::shared_ptr<WebViewWindow>& window, const PageServices& services);

}  // namespace qb
