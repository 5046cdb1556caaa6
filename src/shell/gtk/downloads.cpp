#include "shell/gtk/downloads.hpp"

#include <errno.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <set>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/url/url.hpp"

namespace mirvo::gtk {
namespace {

// Destinations chosen for downloads still running: their files may not exist
// yet, and two downloads of one name must not both pick it.
std::set<std::string>& destinations_in_use() {
  static std::set<std::string> in_use;
  return in_use;
}

constexpr char destination_key[] = "mirvo-destination";

// A dangling link or a file of any kind counts as taken: the engine refuses
// to write there, and the download would be lost.
bool taken(const std::string& path) {
  GStatBuf status;
  return g_lstat(path.c_str(), &status) == 0 || destinations_in_use().contains(path);
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  std::string folder = download_folder();
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::string path = unique_download_path(folder, suggested_name ? suggested_name : "", taken);
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  webkit_download_set_allow_overwrite(download, FALSE);
  if (uri) {
    destinations_in_use().insert(path);
    g_object_set_data_full(G_OBJECT(download), destination_key, g_strdup(path.c_str()), g_free);
    webkit_download_set_destination(download, uri.get());
  }
  return TRUE;
}

void download_finished(WebKitDownload* download, gpointer) {
  // Emitted after "failed" too.
  if (auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), destination_key)))
    destinations_in_use().erase(path);
}

void download_failed(WebKitDownload* download, GError* error, gpointer) {
  // A download that stops half-way is reported where the user can see it
  // later; the engine removes its partial file.
  const char* destination = webkit_download_get_destination(download);
  std::fprintf(stderr, "mirvo: download to %s failed: %s\n", destination ? destination : "(none)",
               error ? error->message : "unknown error");
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  const auto& service_origin = *static_cast<const std::string*>(data);
  WebKitURIRequest* request = webkit_download_get_request(download);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const char* destination = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : nullptr;
  if (!started_by_service(referer, destination, service_origin)) {
    std::fprintf(stderr, "mirvo: download of %s refused: not started by the service's page\n",
                 webkit_uri_request_get_uri(request));
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(download_finished), nullptr);
}

}  // namespace

std::string download_file_name(const std::string& suggested_name) {
  std::string name = suggested_name;
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  // A leading dot would hide the file from the user's file manager and could
  // name a dotfile that programs read (.bashrc, .profile).
  name.erase(0, name.find_first_not_of(". "));
  return name.empty() ? "download" : name;
}

std::string unique_download_path(const std::string& folder, const std::string& suggested_name,
                                 const std::function<bool(const std::string&)>& exists) {
  const std::string name = download_file_name(suggested_name);
  // The number goes before the extension.
  auto dot = name.find_last_of('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  std::string candidate = folder + "/" + name;
  for (int number = 1; exists(candidate); ++number)
    candidate = folder + "/" + stem + " (" + std::to_string(number) + ")" + extension;
  return candidate;
}

std::string download_folder() {
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
  return std::string(g_get_home_dir()) + "/Downloads";
}

bool started_by_service(const char* referer, const char* fetch_destination, std::string_view service_origin) {
  if (fetch_destination && std::string_view(fetch_destination) != "document") return false;
  if (!referer) return false;
  const auto starter = url::parse(referer);
  return starter && starter->scheme + "://" + starter->host_and_port() == service_origin;
}

void save_downloads_in_download_folder(WebKitWebContext* context, const std::string* service_origin) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started), const_cast<std::string*>(service_origin));
}

}  // namespace mirvo::gtk
