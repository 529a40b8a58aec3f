/* The floor for the desktop figures in scripts/bench-desktop: a bare
 * WebKitGTK window of the libraries the program links, 500x350 like the
 * splash, painting a static page, and nothing else. Built by the bench with
 * the system's compiler. Prints "window mapped" when the window maps.
 * With BARE_COMPOSITING=none set, its view composites as the program's do
 * on a machine without a GPU: the same environment and policy. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html><head><meta charset=utf-8><style>"
    "body{margin:0;background:#101418;color:#e8eef4;font:15px sans-serif;"
    "display:flex;flex-direction:column;align-items:center;justify-content:center;height:100vh}"
    "h1{font-size:26px;margin:0 0 12px}div{width:220px;height:6px;background:#2d7ff9;border-radius:3px}"
    "</style></head><body><h1>A static page</h1><p>Painted once, then idle.</p><div></div></body></html>";

static gboolean on_map(GtkWidget *widget, GdkEvent *event, gpointer data) {
  (void)widget;
  (void)event;
  (void)data;
  printf("window mapped\n");
  fflush(stdout);
  return FALSE;
}

int main(int argc, char **argv) {
  const char *mode = getenv("BARE_COMPOSITING");
  const gboolean none = mode != NULL && strcmp(mode, "none") == 0;
  if (none) setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 500, 350);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget *view = webkit_web_view_new();
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
      none ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
