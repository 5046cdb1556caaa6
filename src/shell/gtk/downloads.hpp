// Each download is put before the program's rule with what the engine says of
// its starter; the backend carries out the answer: the user's Downloads
// folder under a name that overwrites nothing, a save dialog (for the context
// menu's entries, chosen_downloads.hpp), or nothing at all. How each ended is
// told to the user.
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

// What the engine says of a download's starter. WebKitGTK 2.50 names no
// frame for a download (an <a download> click turns into one before any
// response), but it stamps the request with the starting document's address
// as its Referer, which page code cannot forge; a navigation's request also
// says where its answer was to be shown (Sec-Fetch-Dest): "document" for
// the top-level document, anything else for a frame or an element. A blob:
// or data: address, a no-referrer policy or an opaque origin give no
// Referer (but see DownloadLinkWatch). A compromised web process can forge
// both (it writes the request) and post any click from the isolated world
// below: it could have any download saved in the service's name.
shell::DownloadStart download_start(std::string uri, const char* referer, const char* fetch_destination);

// Watches the top-level document's clicks on links with a download
// attribute, from an isolated script world that page code cannot reach, and
// reports each to `downloads` as the document's own: a download that names no
// starter (a data: address, a no-referrer policy) may be the service's that
// way. `view` and `downloads` must outlive this.
class DownloadLinkWatch {
 public:
  DownloadLinkWatch(WebKitWebView* view, const shell::PageDownloads& downloads);
  ~DownloadLinkWatch();
  DownloadLinkWatch(const DownloadLinkWatch&) = delete;
  DownloadLinkWatch& operator=(const DownloadLinkWatch&) = delete;

 private:
  static void on_click(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);

  WebKitWebView* view_;
  const shell::PageDownloads& downloads_;
  gulong handler_id_ = 0;
};

class DesktopNotifications;

// Where the end of each download is told to the user (nothing: stderr only),
// in which words, and the save dialog's. Both must outlive the downloads, or
// be replaced by nullptr first.
void report_downloads_to(DesktopNotifications* notifications, const shell::ShellTexts* texts);

// The program's rule for the downloads of `view`; null (the window is
// going): every download is refused. `downloads` must outlive the view or be
// replaced by null first.
void route_downloads(WebKitWebView* view, const shell::PageDownloads* downloads);

// Puts every download of `context` before the rule of its web view.
void save_downloads_in_download_folder(WebKitWebContext* context);

}  // namespace mirvo::gtk
