#include "shell/webkit/desktop_host.h"

#include <dlfcn.h>
#include <glib-unix.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "commands/dispatcher.h"
#include "shell/desktop_origin.h"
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

// Calls that may wait for the setup, per program run: far more than the
// pages' start-up sequences send, far less than memory would mind.
constexpr size_t kMaxEarlyCalls = 256;

// How long the rest of the start waits for the splash to draw its first
// frame: a page that never says so must not hold the program back.
constexpr guint kFirstFrameLimitMs = 1500;

// The work that follows the splash's first frame, started once by
// whichever comes first, that frame or the time limit.
struct AfterFirstFrame {
  // Told why it runs: "first frame", "time limit" or "no splash".
  std::function<void(const char* why)> run;
  guint timer = 0;

  void fire(const char* why) {
    if (timer) {
      g_source_remove(timer);
      timer = 0;
    }
    if (auto once = std::move(run)) {
      run = nullptr;
      once(why);
    }
  }
  static gboolean on_limit(gpointer self) {
    auto* me = static_cast<AfterFirstFrame*>(self);
    me->timer = 0;
    me->fire("time limit");
    return G_SOURCE_REMOVE;
  }
};

}  // namespace

int run_desktop(const AppHandle& app, const AppContext& context, const SetupStep& setup) {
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
  Dispatcher dispatcher(app, command_table());
  auto gate = std::make_shared<StartGate>(kMaxEarlyCalls);

  // The splash alone is on the critical path: its window and page start
  // first, before the hidden window is even created. Setup and the hidden
  // window's page wait until the splash has drawn, so they do not compete
  // with its first frame for the CPU; calls the pages make meanwhile wait
  // at the gate until the state exists. Both windows still exist before
  // setup runs, as the setup and the watchdog expect.
  std::vector<std::shared_ptr<WebWindow>> windows(context.windows.size());
  auto open_window = [&](size_t i) {
    auto window = std::make_shared<WebWindow>(context.windows[i], web, compositing, trace,
                                              [host](WebWindow&) { host->window_closed(); });
    auto channel = std::make_shared<InvokeChannel>(window, context, dispatcher, ui, gate, trace);
    channel->install();
    host->add(window, channel);
    windows[i] = window;
  };

  int exit_code = 0;
  std::thread setup_thread;
  AfterFirstFrame rest;
  rest.run = [&](const char* why) {
    if (trace) trace(std::string("setup starting: ") + why);
    // Setup on a thread of its own keeps this loop drawing the splash
    // while the database opens and the first readings are taken.
    setup_thread = std::thread([app, setup, host, ui, gate, trace, &exit_code] {
      auto done = setup(host);
      ui->post([app, gate, trace, done, &exit_code] {
        if (done) {
          if (trace) trace("setup finished");
          gate->open();
          return;
        }
        app->console->err(done.error_text());
        exit_code = 1;
        gtk_main_quit();
      });
    });
    for (size_t i = 0; i < windows.size(); ++i) {
      if (!context.windows[i].visible) windows[i]->load(app_page_url(context.windows[i].url));
    }
  };

  bool any_visible = false;
  for (size_t i = 0; i < context.windows.size(); ++i) {
    const WindowDefinition& definition = context.windows[i];
    if (!definition.visible) continue;
    open_window(i);
    if (!any_visible) windows[i]->when_first_frame([&rest] { rest.fire("first frame"); });
    any_visible = true;
    windows[i]->load(app_page_url(definition.url));
    (void)windows[i]->show();
  }
  // "main" is drawn offscreen at its own size until it is first shown.
  for (size_t i = 0; i < context.windows.size(); ++i) {
    if (context.windows[i].visible) continue;
    open_window(i);
    windows[i]->draw_while_hidden();
  }
  if (any_visible) {
    rest.timer = g_timeout_add(kFirstFrameLimitMs, AfterFirstFrame::on_limit, &rest);
  } else {
    rest.fire("no splash");
  }

  g_unix_signal_add(SIGINT, quit_loop, nullptr);
  g_unix_signal_add(SIGTERM, quit_loop, nullptr);
  gtk_main();
  ui->close();
  if (rest.timer) g_source_remove(rest.timer);
  // The setup touches no window; it ends on its own, and the process must
  // not end under it.
  if (setup_thread.joinable()) setup_thread.join();
  return exit_code;
}

}  // namespace qb
