#include "shell/webkit/download_saver.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "shell/download_names.h"

namespace qb {

namespace {

struct DownloadSaver {
  WindowTrace trace;
  void say(const std::string& line) const {
    if (trace) trace(line);
  }
};

std::filesystem::path downloads_folder() {
  if (const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return configured;
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto* saver = static_cast<const DownloadSaver*>(data);
  const std::filesystem::path folder = downloads_folder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string name = safe_download_name(suggested ? suggested : "");
  const std::optional<std::filesystem::path> free_path = unused_download_path(folder, name, download_name_taken);
  if (!free_path) {
    saver->say("download failed: no free name for " + name + " in " + folder.string());
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::filesystem::path& target = *free_path;
  gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  if (!uri) {
    saver->say("download failed: cannot name " + target.string());
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  saver->say("download saving: " + target.string());
  return TRUE;
}

std::string destination_path(WebKitDownload* download) {
  const gchar* uri = webkit_download_get_destination(download);
  if (!uri) return {};
  gchar* file = g_filename_from_uri(uri, nullptr, nullptr);
  std::string out = file ? file : uri;
  g_free(file);
  return out;
}

// WebKit ends a failed download with "finished" too, right after "failed";
// the mark keeps a failure from also being announced as saved.
constexpr char kFailedMark[] = "qb-download-failed";

void on_finished(WebKitDownload* download, gpointer data) {
  if (g_object_get_data(G_OBJECT(download), kFailedMark)) return;
  static_cast<const DownloadSaver*>(data)->say("download saved: " + destination_path(download));
}

void on_failed(WebKitDownload* download, GError* error, gpointer data) {
  g_object_set_data(G_OBJECT(download), kFailedMark, GINT_TO_POINTER(1));
  static_cast<const DownloadSaver*>(data)->say(std::string("download failed: ") + (error ? error->message : ""));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), data);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), data);
}

}  // namespace

void save_downloads_to_user_folder(WebKitWebContext* web, WindowTrace trace) {
  // Lives as long as the web context, which is the program's lifetime.
  auto* saver = new DownloadSaver{std::move(trace)};
  g_object_set_data_full(G_OBJECT(web), "qb-download-saver", saver,
                         [](gpointer p) { delete static_cast<DownloadSaver*>(p); });
  g_signal_connect(web, "download-started", G_CALLBACK(on_download_started), saver);
}

}  // namespace qb
