#include "shell/gtk/downloads.hpp"

#include <errno.h>
#include <glib/gstdio.h>

#include <cstdio>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {
namespace {

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  std::string folder = download_folder();
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::string path = unique_download_path(folder, suggested_name ? suggested_name : "", [](const std::string& candidate) {
    return g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS) != FALSE;
  });
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  webkit_download_set_allow_overwrite(download, FALSE);
  if (uri) webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void download_failed(WebKitDownload* download, GError* error, gpointer) {
  // A download that stops half-way is reported where the user can see it
  // later; the engine removes its partial file.
  const char* destination = webkit_download_get_destination(download);
  std::fprintf(stderr, "mirvo: download to %s failed: %s\n", destination ? destination : "(none)",
               error ? error->message : "unknown error");
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
}

}  // namespace

std::string unique_download_path(const std::string& folder, const std::string& suggested_name,
                                 const std::function<bool(const std::string&)>& exists) {
  std::string name = suggested_name;
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  if (name.find_first_not_of('.') == std::string::npos) name = "download";
  // The number goes before the extension; a leading dot is part of the stem.
  auto dot = name.find_last_of('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  std::string candidate = folder + "/" + name;
  for (int number = 1; exists(candidate); ++number)
    candidate = folder + "/" + stem + " (" + std::to_string(number) + ")" + extension;
  return candidate;
}

std::string download_folder() {
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
  return std::string(g_get_home_dir()) + "/Downloads";
}

void save_downloads_in_download_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

}  // namespace mirvo::gtk
