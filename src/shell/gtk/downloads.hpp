// Downloads started by the service's page go to the user's Downloads folder
// under a name that does not overwrite anything already there; those the user
// chose from the context menu go where the user says (chosen_downloads.hpp);
// any other download is refused. How each ended is told to the user.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::gtk {

// The name a download is saved under: the suggested name's last path
// component, control characters replaced, leading dots and spaces dropped
// (never a hidden file); "download" when nothing is left.
std::string download_file_name(const std::string& suggested_name);

// The first of "name.ext", "name (1).ext", "name (2).ext"... for which
// `exists` says no, with download_file_name(suggested_name) as "name.ext".
std::string unique_download_path(const std::string& folder, const std::string& suggested_name,
                                 const std::function<bool(const std::string&)>& exists);

// G_USER_DIRECTORY_DOWNLOAD, or ~/Downloads when the desktop names none.
std::string download_folder();

// Whether the download of `uri` was started by a document of
// `service_origin` ("https://host:port"), judged by its request's headers.
// WebKitGTK 2.50 names no frame for a download (an <a download> click turns
// into one before any response), but the engine stamps the request with the
// starting document's address as its Referer, which page code cannot forge;
// a navigation response also says where it was to be shown (Sec-Fetch-Dest),
// and only the top-level document's ("document") counts. Without a Referer
// only a blob: address of the service's origin counts: a data: address, a
// no-referrer policy or an opaque origin give no starter here (but see
// DownloadLinkWatch).
bool started_by_service(std::string_view uri, const char* referer, const char* fetch_destination,
                        std::string_view service_origin);

// Watches the top-level document's clicks on links with a download
// attribute, from an isolated script world that page code cannot reach. A
// download that names no starter (a data: address, a no-referrer policy)
// counts as the service's only when the service's top-level document
// clicked a link to exactly that address. `view` must outlive this.
class DownloadLinkWatch {
 public:
  DownloadLinkWatch(WebKitWebView* view, std::string service_origin);
  ~DownloadLinkWatch();
  DownloadLinkWatch(const DownloadLinkWatch&) = delete;
  DownloadLinkWatch& operator=(const DownloadLinkWatch&) = delete;

 private:
  static void on_click(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);

  WebKitWebView* view_;
  std::string service_origin_;
  gulong handler_id_ = 0;
};

class DesktopNotifications;

// Where the end of each download is told to the user (nothing: stderr only),
// in which words, and the save dialog's. Both must outlive the downloads, or
// be replaced by nullptr first.
void report_downloads_to(DesktopNotifications* notifications, const shell::ShellTexts* texts);

// Sends every download of `context` that the service's page starts to the
// download folder, and every one the user chose from the context menu where
// the user says. `service_origin` must outlive the context.
void save_downloads_in_download_folder(WebKitWebContext* context, const std::string* service_origin);

}  // namespace mirvo::gtk
