#include "shell/webkit/desktop_host.h"

#include <glib-unix.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/dispatcher.h"
#include "shell/desktop_origin.h"
#include "shell/webkit/app_scheme.h"
#include "shell/webkit/download_saver.h"
#include "shell/webkit/gtk_ui_thread.h"
#include "shell/webkit/gtk_window_host.h"

namespace qb {

namespace {

bool tracing_windows() {
  const char* flag = std::getenv("QB_TRACE_WINDOWS");
  return flag && std::string(flag) == "1";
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

}  // namespace

int run_desktop(const AppHandle& app, const AppContext& context, const SetupOptions& options) {
  // The loop ends on SIGINT and SIGTERM through GLib's own handlers, which
  // only run while the signals are not blocked.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);

  if (!gtk_init_check(nullptr, nullptr)) {
    app->console->err("Cannot open the display; start with --serve to use a browser instead");
    return 1;
  }
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  set_default_icon(context.default_icon);

  WindowTrace trace;
  if (tracing_windows()) {
    trace = [console = app->console](const std::string& line) { console->out(line); };
  }

  auto ui = std::make_shared<GtkUiThread>();
  auto host = std::make_shared<GtkWindowHost>(ui);
  app->windows = host;
  host->on_last_closed([] { gtk_main_quit(); });

  if (app->data_dir.empty()) app->data_dir = resolve_data_dir(app->identifier);
  WebKitWebContext* web = make_web_context(app->data_dir);
  register_app_scheme(web, context);
  save_downloads_to_user_folder(web, trace);
  Dispatcher dispatcher(app, command_table());

  // Both windows exist before setup runs, as the setup and the watchdog
  // expect; "main" stays hidden until the hand-over.
  std::vector<std::shared_ptr<WebWindow>> windows;
  for (const WindowDefinition& definition : context.windows) {
    auto window = std::make_shared<WebWindow>(definition, web, trace, [host](WebWindow&) { host->window_closed(); });
    auto channel = std::make_shared<InvokeChannel>(window, context, dispatcher, ui, trace);
    channel->install();
    host->add(window, channel);
    windows.push_back(window);
  }

  // Setup runs on this thread before the loop dispatches anything, so no
  // page's invoke can arrive before the state is registered.
  if (auto done = setup_app(app, options); !done) {
    app->console->err(setup_failure_text(done.error_text()));
    return 1;
  }

  for (size_t i = 0; i < windows.size(); ++i) {
    const WindowDefinition& definition = context.windows[i];
    windows[i]->load(app_page_url(definition.url));
    if (definition.visible) (void)windows[i]->show();
  }

  g_unix_signal_add(SIGINT, quit_loop, nullptr);
  g_unix_signal_add(SIGTERM, quit_loop, nullptr);
  gtk_main();
  ui->close();
  return 0;
}

}  // namespace qb
