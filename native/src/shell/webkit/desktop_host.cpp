#include "shell/webkit/desktop_host.h"

#include <dlfcn.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/end_request.h"
#include "shell/desktop_origin.h"
#include "shell/start_sequence.h"
#include "shell/webkit/app_scheme.h"
#include "shell/webkit/download_saver.h"
#include "shell/webkit/gtk_ui_thread.h"
#include "shell/webkit/gtk_window_host.h"
#include "shell/webkit/renderer_facts.h"

namespace qb {

namespace {

bool tracing_windows() {
  const char* flag = std::getenv("QB_TRACE_WINDOWS");
  return flag && std::string(flag) == "1";
}

// Without GL compositing this process never draws with GL, yet WebKit opens
// an EGL display in it all the same, and that loads Mesa's driver and the
// LLVM it links (about 15 MiB, and time before the splash maps). The web
// processes cannot do without it: they stop when there is no EGL display.
// The EGL dispatcher reads its list of drivers once, when it is first used:
// it is made to read an empty list here, and the variable is put back
// before GTK starts, so the web processes, which inherit the environment
// at their start, still find their driver. A list the user set is left
// alone.
void keep_egl_drivers_out_of_this_process() {
  constexpr const char* kDriverList = "__EGL_VENDOR_LIBRARY_FILENAMES";
  if (std::getenv(kDriverList) != nullptr) return;
  // Already loaded as WebKit's own dependency; nothing new is mapped.
  void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (egl == nullptr) return;
  using QueryString = const char* (*)(void*, int);
  auto query = reinterpret_cast<QueryString>(dlsym(egl, "eglQueryString"));
  if (query != nullptr) {
    constexpr int kEglExtensions = 0x3055;
    setenv(kDriverList, "/dev/null", 1);
    query(nullptr, kEglExtensions);  // the client extensions: the list is read
    unsetenv(kDriverList);
  }
  dlclose(egl);
}

// The view's storage (the front end's local storage among it) lives in the
// application's data folder, beside the database.
WebKitWebContext* make_web_context(const std::filesystem::path& data_dir) {
  const std::string data = (data_dir / "webview").string();
  const std::string cache = (data_dir / "webview-cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return web;
}

void set_default_icon(const std::optional<WindowIcon>& icon) {
  if (!icon || icon->width <= 0 || icon->height <= 0 ||
      icon->rgba.size() != static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height) * 4) {
    return;
  }
  GBytes* bytes = g_bytes_new(icon->rgba.data(), icon->rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon->width, icon->height,
                                                icon->width * 4);
  gtk_window_set_default_icon(pixbuf);
  g_object_unref(pixbuf);
  g_bytes_unref(bytes);
}

gboolean quit_loop(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

// The windows of the context on WebKitGTK, as the start asks for them.
class GtkStartEngine : public StartEngine {
 public:
  GtkStartEngine(const AppHandle& app, const AppContext& context, WebKitWebContext* web, WebCompositing compositing,
                 WindowTrace trace, std::shared_ptr<GtkUiThread> ui, std::shared_ptr<GtkWindowHost> host,
                 CommandRoad commands, StartGate& gate, int& exit_code)
      : app_(app), context_(context), web_(web), compositing_(compositing), trace_(std::move(trace)),
        ui_(std::move(ui)), host_(std::move(host)), commands_(std::move(commands)), gate_(gate),
        exit_code_(exit_code), windows_(context.windows.size()) {}

  bool open_shown_windows(std::function<void()> first_frame) override {
    bool any_visible = false;
    for (size_t i = 0; i < context_.windows.size(); ++i) {
      const WindowDefinition& definition = context_.windows[i];
      if (!definition.visible) continue;
      open_window(i);
      if (!any_visible) windows_[i]->when_first_frame(first_frame);
      any_visible = true;
      windows_[i]->load(app_page_url(definition.url));
      (void)windows_[i]->show();
    }
    return any_visible;
  }

  void open_hidden_windows() override {
    for (size_t i = 0; i < context_.windows.size(); ++i) {
      if (context_.windows[i].visible) continue;
      open_window(i);
      // Drawn offscreen at its own size until it is first shown.
      windows_[i]->draw_while_hidden();
      windows_[i]->load(app_page_url(context_.windows[i].url));
    }
  }

  void end_with_setup_failure(const std::string& report) override {
    app_->console->err(report);
    exit_code_ = 1;
    gtk_main_quit();
  }

 private:
  void open_window(size_t i) {
    auto host = host_;
    auto window = std::make_shared<WebWindow>(context_.windows[i], web_, compositing_, trace_,
                                              [host](WebWindow&) { host->window_closed(); });
    auto channel = std::make_shared<InvokeChannel>(window, context_, commands_, ui_, gate_, trace_);
    channel->install();
    host_->add(window, channel);
    windows_[i] = window;
  }

  AppHandle app_;
  const AppContext& context_;
  WebKitWebContext* web_;
  WebCompositing compositing_;
  WindowTrace trace_;
  std::shared_ptr<GtkUiThread> ui_;
  std::shared_ptr<GtkWindowHost> host_;
  CommandRoad commands_;
  StartGate& gate_;
  int& exit_code_;
  std::vector<std::shared_ptr<WebWindow>> windows_;
};

}  // namespace

int run_desktop(const AppHandle& app, const AppContext& context, const CommandRoad& commands, const SetupStep& setup) {
  // The loop ends on SIGINT and SIGTERM through GLib's own handlers, which
  // only run while the signals are not blocked.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);

  // Chosen before GTK and WebKit start, since the choice reaches WebKit
  // (and the web processes it starts) through the environment.
  const WebCompositing compositing = choose_web_compositing(read_renderer_facts());
  // GDK looks for GL-capable visuals when it opens the display, through
  // GLX, which loads Mesa's driver and LLVM here too; GDK_GL=disable, read
  // by gtk_init, keeps it from looking. Put back afterwards, so that it only
  // reaches this process's GDK.
  const bool gdk_gl_set_here = compositing == WebCompositing::none && std::getenv("GDK_GL") == nullptr;
  if (compositing == WebCompositing::none) {
    // The views' own policy keeps the web processes free of GL; this also
    // keeps WebKit from setting up GL in this process just to test it.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    keep_egl_drivers_out_of_this_process();
    if (gdk_gl_set_here) setenv("GDK_GL", "disable", 1);
  }

  const bool display_opened = gtk_init_check(nullptr, nullptr);
  if (gdk_gl_set_here) unsetenv("GDK_GL");
  if (!display_opened) {
    app->console->err("Cannot open the display; start with --serve to use a browser instead");
    return 1;
  }
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  set_default_icon(context.default_icon);

  WindowTrace trace;
  if (tracing_windows()) {
    trace = [console = app->console](const std::string& line) { console->out(line); };
  }

  if (trace) trace(std::string("web compositing: ") + web_compositing_name(compositing));

  auto ui = std::make_shared<GtkUiThread>();
  auto host = std::make_shared<GtkWindowHost>(ui);
  host->on_last_closed([] { gtk_main_quit(); });

  WebKitWebContext* web = make_web_context(app->data_dir);
  register_app_scheme(web, context);
  save_downloads_to_user_folder(web, trace);

  int exit_code = 0;
  StartOptions start;
  start.trace = trace;
  StartSequence sequence(ui, host, setup, start);
  GtkStartEngine engine(app, context, web, compositing, trace, ui, host, commands, sequence.gate(), exit_code);
  sequence.begin(engine);

  g_unix_signal_add(SIGINT, quit_loop, nullptr);
  g_unix_signal_add(SIGTERM, quit_loop, nullptr);
  gtk_main();
  // No new change starts once the windows have gone (or SIGINT or SIGTERM
  // ended the loop), and answers have no page left to go to.
  request_end();
  ui->close();
  sequence.finish();
  // A setup still running when the windows closed may never end (a disk
  // that never answers): the process ends under it, before the program's
  // state it may still use goes. No change can have started before it.
  if (sequence.setup_abandoned()) {
    std::fflush(nullptr);
    std::_Exit(exit_code);
  }
  // The change under way finishes and writes its row before the process
  // ends (end_request.h).
  if (auto cut = finish_change_under_way()) app->console->err(*cut);
  return exit_code;
}

}  // namespace qb
