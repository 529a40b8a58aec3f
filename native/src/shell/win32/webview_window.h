#pragma once
// One window of the Windows host: a Win32 window holding a WebView2
// controller, set up from its definition and operated on the UI thread only.
#include <windows.h>

#include <WebView2.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/app_context.h"
#include "shell/win32/com_handler.h"
#include "util/json_text.h"
#include "util/result.h"

namespace qb {

// Receives diagnostic lines ("window shown: main"); empty when tracing is off.
using WindowTrace = std::function<void(const std::string&)>;

class WebViewWindow {
 public:
  // Creates the window, hidden. `on_closed` runs once, when the window has
  // been destroyed.
  WebViewWindow(const WindowDefinition& definition, WindowTrace trace, std::function<void(WebViewWindow&)> on_closed);
  ~WebViewWindow();
  WebViewWindow(const WebViewWindow&) = delete;
  WebViewWindow& operator=(const WebViewWindow&) = delete;

  const std::string& label() const { return definition_.label; }
  const WindowDefinition& definition() const { return definition_; }
  bool alive() const { return window_ != nullptr; }
  HWND handle() const { return window_; }

  // Takes the engine's controller for this window: sized to the client
  // area at once, so the page lays out at its real size even while the
  // window is hidden, and painted in the window's background colour. The
  // view is visible only while its window is.
  void attach(ComRef<ICoreWebView2Controller> controller);
  ICoreWebView2* webview() const { return webview_.get(); }
  // The engine behind the view has ended: the view is let go, and the
  // window waits for a new one (attach). Answers addressed to the page it
  // showed go nowhere, but for the runs the next page is told of.
  void detach();

  // Counts the documents the view has started to show. An answer addressed
  // to an earlier document must not reach the one shown now.
  uint64_t document_number() const { return document_number_; }
  void next_document() { ++document_number_; }
  // Whether the document shown now has finished loading: its scripts run,
  // and it hears what the host tells it.
  bool document_loaded() const { return loaded_document_ == document_number_; }
  void document_finished_loading() { loaded_document_ = document_number_; }

  // Answers of runs that ended after the document that asked was gone
  // (page_events.h): kept for the window's next document, told once it
  // has loaded.
  void keep_unseen_answer(json detail) { unseen_answers_.push_back(std::move(detail)); }
  std::vector<json> take_unseen_answers() { return std::exchange(unseen_answers_, {}); }

  Result<void> show();
  Result<void> set_focus();
  Result<bool> is_visible();
  // Destroys the window as a user's close would, also one the user may not
  // close.
  Result<void> close();

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void place_centred();
  void move_to(const RECT& outer, HWND z_order, UINT flags);
  void fit_to_new_monitor();
  void fit_view();
  void show_view();
  RECT frame_at(UINT dpi) const;
  RECT limiting_work_area() const;
  void trace(const std::string& line) const;

  WindowDefinition definition_;
  WindowTrace trace_;
  std::function<void(WebViewWindow&)> on_closed_;
  HWND window_ = nullptr;
  HBRUSH background_ = nullptr;
  ComRef<ICoreWebView2Controller> controller_;
  ComRef<ICoreWebView2> webview_;
  uint64_t document_number_ = 0;
  // None has loaded yet.
  uint64_t loaded_document_ = UINT64_MAX;
  std::vector<json> unseen_answers_;
  bool minimised_ = false;
  // The scale the window's sizes are drawn at: its monitor's, as the
  // system last told it (WM_DPICHANGED), 0 before it is known.
  UINT dpi_ = 0;
  // The monitor whose work area the window was last fitted to.
  HMONITOR monitor_ = nullptr;
  // While the program itself moves the window: the work area it is moving
  // into, which limits the minimum before the window is there.
  std::optional<RECT> moving_into_;
  // Inside a user's drag or resize: the window is fitted when it ends.
  bool in_size_move_ = false;
};

}  // namespace qb
