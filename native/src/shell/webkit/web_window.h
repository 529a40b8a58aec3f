#pragma once
// One window of the desktop host: a GTK window holding a WebKit view, set up
// from its definition, kept on the own origin, and operated on the UI thread
// only.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/app_context.h"
#include "shell/gl_compositing.h"
#include "util/result.h"

namespace qb {

// Receives diagnostic lines ("window shown: main"); empty when tracing is off.
using WindowTrace = std::function<void(const std::string&)>;

class WebWindow {
 public:
  // `on_closed` runs once, when the GTK window has been destroyed.
  WebWindow(const WindowDefinition& definition, WebKitWebContext* web, WebCompositing compositing,
            WindowTrace trace, std::function<void(WebWindow&)> on_closed);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  const std::string& label() const { return definition_.label; }
  bool alive() const { return window_ != nullptr; }
  WebKitWebView* view() const { return view_; }
  WebKitUserContentManager* content_manager() const;

  // Counts the documents the view has committed. A reply addressed to an
  // earlier document must not reach the one shown now.
  uint64_t document_number() const { return document_number_; }
  // The address of the main frame's document; empty when none.
  std::string current_url() const;

  void load(const std::string& url);

  // For a window that starts hidden: until it is first shown, its view
  // lives in an offscreen window of the window's size, where the page lays
  // out at that size and draws, so that the first frame on screen is the
  // finished page. WebKit neither sizes nor draws a view whose window is
  // not shown.
  void draw_while_hidden();

  // `done` runs once, on the UI thread, when the window's first page has
  // drawn its first frame with content (the document's root element holds
  // something and the engine has rendered it), or when that page has gone
  // without drawing; at once if that has already happened.
  void when_first_frame(std::function<void()> done);
  bool first_frame_drawn() const { return first_frame_drawn_; }

  Result<void> show();
  Result<void> set_focus();
  Result<bool> is_visible();
  // Destroys the window as a user's close would, also for one the user may
  // not close.
  Result<void> close();

 private:
  void apply_definition();
  void connect_signals();
  void trace(const std::string& line) const;
  void bring_view_home();
  void trace_page_dialogs();
  static void on_dialogs_probed(GObject* view, GAsyncResult* result, gpointer self);

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_show(GtkWidget*, gpointer self);
  static void on_hide(GtkWidget*, gpointer self);
  static void on_realize(GtkWidget*, gpointer self);
  static gboolean on_map_event(GtkWidget*, GdkEvent*, gpointer self);
  void watch_first_frame();
  static void on_first_frame(GObject* view, GAsyncResult* result, gpointer self);
  void trace_page_size();
  static void on_page_size(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  WindowDefinition definition_;
  WebCompositing compositing_;
  WindowTrace trace_;
  std::vector<std::function<void()>> first_frame_waiters_;
  bool first_frame_watched_ = false;
  bool first_frame_drawn_ = false;
  std::function<void(WebWindow&)> on_closed_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // The offscreen window holding the view until the window is first shown.
  GtkWidget* stage_ = nullptr;
  uint64_t document_number_ = 0;
};

}  // namespace qb
