#include "shell/webkit/web_window.h"

#include <cstdio>

#include "shell/desktop_origin.h"
#include "shell/window_host.h"

namespace qb {

namespace {

GdkRGBA to_gdk(const Rgba& c) {
  return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
}

// The window's own background is what shows until the page's first frame:
// without this it is the theme's grey, and before GTK's first draw the X
// server's black.
void paint_window_background(GtkWidget* window, const Rgba& c) {
  char css[96];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%d, %d, %d, %.3f); }", c.r, c.g, c.b, c.a / 255.0);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// Resolves once the document's root element holds something and two
// frames have been rendered since, i.e. that content is on screen.
constexpr const char* kFirstFrameProbe =
    "return new Promise(function (done) {"
    "  function frames() { requestAnimationFrame(function () { requestAnimationFrame(function () { done(true); }); }); }"
    "  var root = document.getElementById('root') || document.body;"
    "  if (!root || root.childElementCount > 0) { frames(); return; }"
    "  new MutationObserver(function (changes, watcher) {"
    "    if (root.childElementCount > 0) { watcher.disconnect(); frames(); }"
    "  }).observe(root, { childList: true });"
    "});";

}  // namespace

WebWindow::WebWindow(const WindowDefinition& definition, WebKitWebContext* web, WebCompositing compositing,
                     WindowTrace trace, std::function<void(WebWindow&)> on_closed)
    : definition_(definition), compositing_(compositing), trace_(std::move(trace)), on_closed_(std::move(on_closed)) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content, nullptr));
  g_object_unref(content);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  apply_definition();
  connect_signals();
}

WebWindow::~WebWindow() {
  if (!window_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  if (stage_) gtk_widget_destroy(stage_);
  gtk_widget_destroy(window_);
}

WebKitUserContentManager* WebWindow::content_manager() const {
  return view_ ? webkit_web_view_get_user_content_manager(view_) : nullptr;
}

std::string WebWindow::current_url() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri ? uri : "";
}

void WebWindow::apply_definition() {
  const WindowDefinition& d = definition_;
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, d.title.c_str());
  gtk_window_set_default_size(w, d.width, d.height);
  gtk_window_set_resizable(w, d.resizable);
  // A window the user may not resize takes its size from its content.
  if (!d.resizable) gtk_widget_set_size_request(GTK_WIDGET(view_), d.width, d.height);

  GdkGeometry limits{};
  int hints = 0;
  if (d.min_size) {
    limits.min_width = d.min_size->width;
    limits.min_height = d.min_size->height;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (d.max_size) {
    limits.max_width = d.max_size->width;
    limits.max_height = d.max_size->height;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(w, nullptr, &limits, static_cast<GdkWindowHints>(hints));

  if (d.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(w, d.decorations);
  gtk_window_set_deletable(w, d.closable);
  gtk_window_set_keep_above(w, d.always_on_top);
  gtk_window_set_skip_taskbar_hint(w, d.skip_taskbar);
  gtk_window_set_skip_pager_hint(w, d.skip_taskbar);
  gtk_window_set_accept_focus(w, d.focus);
  gtk_window_set_focus_on_map(w, d.focus);

  if (d.transparent) {
    // Only a compositing screen can show through; elsewhere the background
    // colour below stands in.
    GdkScreen* screen = gtk_widget_get_screen(window_);
    GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
    if (rgba && gdk_screen_is_composited(screen)) {
      gtk_widget_set_visual(window_, rgba);
      gtk_widget_set_app_paintable(window_, TRUE);
    }
  }
  const GdkRGBA background = to_gdk(d.background);
  webkit_web_view_set_background_color(view_, &background);
  paint_window_background(window_, d.background);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, trace_ ? TRUE : FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, compositing_ == WebCompositing::gl
                                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void WebWindow::connect_signals() {
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "show", G_CALLBACK(on_show), this);
  g_signal_connect(window_, "hide", G_CALLBACK(on_hide), this);
  g_signal_connect(window_, "realize", G_CALLBACK(on_realize), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(on_map_event), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  // No "script-dialog" handler: alert, confirm and prompt keep WebKit's own
  // modal dialogs, which answer synchronously as pages expect.
}

void WebWindow::trace(const std::string& line) const {
  if (trace_) trace_(line);
}

void WebWindow::load(const std::string& url) {
  if (view_) webkit_web_view_load_uri(view_, url.c_str());
}

void WebWindow::draw_while_hidden() {
  if (!window_ || stage_ || gtk_widget_get_visible(window_)) return;
  stage_ = gtk_offscreen_window_new();
  GtkWidget* view = GTK_WIDGET(view_);
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(window_), view);
  gtk_container_add(GTK_CONTAINER(stage_), view);
  g_object_unref(view);
  gtk_widget_set_size_request(view, definition_.width, definition_.height);
  gtk_widget_show(stage_);
}

void WebWindow::bring_view_home() {
  if (!stage_) return;
  GtkWidget* view = GTK_WIDGET(view_);
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(stage_), view);
  // As the definition has it: only a window the user may not resize takes
  // its size from its view.
  if (definition_.resizable) gtk_widget_set_size_request(view, -1, -1);
  gtk_container_add(GTK_CONTAINER(window_), view);
  g_object_unref(view);
  gtk_widget_destroy(stage_);
  stage_ = nullptr;
}

void WebWindow::when_first_frame(std::function<void()> done) {
  if (first_frame_drawn_) {
    done();
    return;
  }
  first_frame_waiters_.push_back(std::move(done));
}

void WebWindow::watch_first_frame() {
  if (first_frame_watched_ || first_frame_drawn_) return;
  first_frame_watched_ = true;
  webkit_web_view_call_async_javascript_function(view_, kFirstFrameProbe, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_first_frame, this);
}

void WebWindow::on_first_frame(GObject* view, GAsyncResult* result, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value) g_object_unref(value);
  // A page replaced before it drew, or a closed window: there is nothing
  // better to wait for, and whoever waits must not wait for ever.
  me->first_frame_drawn_ = true;
  me->trace("page painted: " + me->label());
  auto waiters = std::move(me->first_frame_waiters_);
  me->first_frame_waiters_.clear();
  for (auto& done : waiters) done();
}

void WebWindow::trace_page_size() {
  static constexpr const char* kProbe =
      "window.innerWidth + 'x' + window.innerHeight + ' ' + document.visibilityState";
  webkit_web_view_evaluate_javascript(view_, kProbe, -1, nullptr, nullptr, nullptr, on_page_size, this);
}

void WebWindow::on_page_size(GObject* view, GAsyncResult* result, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  std::string text;
  if (value && jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw ? raw : "";
    g_free(raw);
  }
  if (value) g_object_unref(value);
  me->trace("page size: " + me->label() + " " + text);
}

Result<void> WebWindow::show() {
  if (!window_) return make_error(kWindowGoneText);
  // Moved before the window maps, so its first frame is the page's.
  bring_view_home();
  gtk_widget_show(window_);
  return Result<void>();
}

Result<void> WebWindow::set_focus() {
  if (!window_) return make_error(kWindowGoneText);
  // Presenting shows a hidden window too.
  bring_view_home();
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  return Result<void>();
}

Result<bool> WebWindow::is_visible() {
  if (!window_) return make_error(kWindowGoneText);
  return gtk_widget_get_visible(window_) != FALSE;
}

Result<void> WebWindow::close() {
  if (!window_) return make_error(kWindowGoneText);
  gtk_widget_destroy(window_);
  return Result<void>();
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // TRUE keeps the window: a window that is not closable ignores the user.
  return static_cast<WebWindow*>(self)->definition_.closable ? FALSE : TRUE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  g_signal_handlers_disconnect_by_data(me->view_, me);
  // A window closed before it was ever shown takes its page with it.
  if (me->stage_) {
    GtkWidget* stage = me->stage_;
    me->stage_ = nullptr;
    gtk_widget_destroy(stage);
  }
  me->window_ = nullptr;
  me->view_ = nullptr;
  me->trace("window closed: " + me->label());
  if (me->on_closed_) me->on_closed_(*me);
}

void WebWindow::on_show(GtkWidget*, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  me->trace("window shown: " + me->label());
}

void WebWindow::on_hide(GtkWidget*, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  me->trace("window hidden: " + me->label());
}

void WebWindow::on_realize(GtkWidget* widget, gpointer self) {
  const WindowDefinition& d = static_cast<WebWindow*>(self)->definition_;
  // What the window manager offers the user for this window.
  int functions = GDK_FUNC_MOVE;
  if (d.resizable) functions |= GDK_FUNC_RESIZE;
  if (d.minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (d.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (d.closable) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(functions));
  // The X server fills a newly mapped window with this colour before GTK
  // has drawn anything; unset, that first frame is black.
  const GdkRGBA background = to_gdk(d.background);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(gtk_widget_get_window(widget), &background);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

gboolean WebWindow::on_map_event(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  me->trace("window mapped: " + me->label());
  return FALSE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    me->trace("new window refused: " + me->label());
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  // Asked for the main frame and for every subframe alike, so no document of
  // another origin ever runs inside a window.
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && is_navigation_allowed(uri)) return FALSE;
  me->trace("navigation refused: " + me->label() + " " + (uri ? uri : ""));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  me->trace("new window refused: " + me->label());
  return nullptr;
}

void WebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) ++me->document_number_;
  if (event == WEBKIT_LOAD_FINISHED) {
    const char* uri = webkit_web_view_get_uri(view);
    me->trace("page loaded: " + me->label() + " " + (uri ? uri : ""));
    me->watch_first_frame();
    if (me->trace_) {
      me->trace_page_dialogs();
      me->trace_page_size();
    }
  }
}

void WebWindow::trace_page_dialogs() {
  // Pages ask their questions with the web view's own modal alert, confirm
  // and prompt; the trace tells whether any script has replaced them.
  static constexpr const char* kProbe =
      "(function () {"
      "  var own = function (f) {"
      "    return typeof f === 'function' && /\\[native code\\]/.test(Function.prototype.toString.call(f));"
      "  };"
      "  return own(window.alert) && own(window.confirm) && own(window.prompt);"
      "})()";
  webkit_web_view_evaluate_javascript(view_, kProbe, -1, nullptr, nullptr, nullptr, on_dialogs_probed, this);
}

void WebWindow::on_dialogs_probed(GObject* view, GAsyncResult* result, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  const bool native = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  me->trace("page dialogs: " + me->label() + (native ? " native" : " replaced"));
}

gboolean WebWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  me->trace("page failed: " + me->label() + " " + (uri ? uri : "") + ": " + (error ? error->message : ""));
  return FALSE;
}

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* me = static_cast<WebWindow*>(self);
  me->trace("page process ended: " + me->label() + " reason " + std::to_string(static_cast<int>(reason)));
}

}  // namespace qb
