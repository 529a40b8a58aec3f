#include "shell/webkit/download_saver.h"

#include <filesystem>
#include <memory>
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

// A dangling link counts as taken too: WebKit would write through it.
bool name_taken(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found || ec;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto* saver = static_cast<const DownloadSaver*>(data);
  const std::filesystem::path folder = downloads_folder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path target =
      unused_download_path(folder, safe_download_name(suggested ? suggested : ""), name_taken);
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

void on_finished(WebKitDownload* download, gpointer data) {
  static_cast<const DownloadSaver*>(data)->say("download saved: " + destination_path(download));
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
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
