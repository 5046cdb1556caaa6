/*
 * Passes each WebKit download through the program's rule for its web view and carries out the
 * answer. download_started reads the request's Referer and Sec-Fetch-Dest headers into a
 * DownloadStart and asks the PageDownloads stored on the view. It then either cancels the download
 * or connects a decide-destination handler, which saves into the Downloads folder under a free
 * name or opens a save dialog. The failed and finished handlers release the reserved path and post
 * one notification per download through the targets set by report_downloads_to. DownloadLinkWatch
 * reports clicks on download links from an isolated script world as clues.
 */
#include "shell/gtk/downloads.hpp"

#include <errno.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "shell/gtk/chosen_downloads.hpp"
#include "shell/gtk/desktop_notifications.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/json_value.hpp"

namespace mirvo::gtk {
namespace {

// Destinations chosen for downloads still running: their files may not exist
// yet, and two downloads of one name must not both pick it.
std::set<std::string>& destinations_in_use() {
  // A function-local static, so one set serves the whole process across web contexts. Paths enter
  // in decide_destination and leave in download_finished.
  static std::set<std::string> in_use;
  return in_use;
}

// Key for the chosen path on the download object. The stored copy is freed with g_free when the
// object goes.
constexpr char destination_key[] = "mirvo-destination";

// A dangling link or a file of any kind counts as taken: the engine refuses
// to write there, and the download would be lost.
bool taken(const std::string& path) {
  GStatBuf status;
  return g_lstat(path.c_str(), &status) == 0 || destinations_in_use().contains(path);
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  std::string folder = download_folder();
  // The folder is created with mode 0700 only when it is missing; an existing folder keeps its
  // mode.
  g_mkdir_with_parents(folder.c_str(), 0700);
  // Example: with "report.pdf" and "report (1).pdf" already on disk or reserved, the path becomes
  // folder + "/report (2).pdf".
  std::string path = unique_download_path(folder, suggested_name ? suggested_name : "", taken);
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  // The engine is also told not to overwrite, so a file that appears at the path after this choice
  // is not replaced.
  webkit_download_set_allow_overwrite(download, FALSE);
  if (uri) {
    // The path is reserved and also attached to the download, so download_finished releases
    // exactly the path reserved here.
    destinations_in_use().insert(path);
    g_object_set_data_full(G_OBJECT(download), destination_key, g_strdup(path.c_str()), g_free);
    webkit_download_set_destination(download, uri.get());
  }
  // Returning TRUE marks the signal as handled, so later handlers, including the engine's default
  // choice of destination, do not run.
  return TRUE;
}

// Process-wide targets for download news. Both stay null until report_downloads_to runs; until
// then tell_the_user stays silent and ask_for_destination cancels.
struct DownloadNews {
  DesktopNotifications* notifications = nullptr;
  const shell::ShellTexts* texts = nullptr;
};

DownloadNews& download_news() {
  static DownloadNews news;
  return news;
}

gboolean ask_for_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  // Without texts the save dialog has no words, so the download is cancelled rather than saved
  // somewhere the user did not choose.
  if (const shell::ShellTexts* texts = download_news().texts)
    ask_destination(download, suggested_name ? suggested_name : "", *texts);
  else
    webkit_download_cancel(download);
  return TRUE;
}

// Set by download_failed, so that download_finished, which follows it, does not also report the
// download as saved.
constexpr char failed_key[] = "mirvo-failed";

// The saved file's name, its folder's address and the folder's path.
struct SavedFile {
  std::string name;
  std::string folder_uri;
};

SavedFile saved_file(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  GCharPtr path(destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr);
  // A missing or non-file destination gives an empty name and folder. The notification then shows
  // no file name, and a click on it does nothing.
  if (!path) return {};
  GCharPtr name(g_path_get_basename(path.get()));
  GCharPtr folder(g_path_get_dirname(path.get()));
  GCharPtr folder_uri(g_filename_to_uri(folder.get(), nullptr, nullptr));
  return {name.get(), folder_uri ? folder_uri.get() : ""};
}

// The user learns how it ended from the desktop, not only from a log; a click
// opens the folder the file is (or was to be) in.
void tell_the_user(WebKitDownload* download, const char* failure) {
  // The two pointers are copied, so a later report_downloads_to does not change what this call
  // uses.
  const auto [notifications, texts] = download_news();
  if (!notifications || !texts) return;
  SavedFile file = saved_file(download);
  // Example: a failure "Network error" on "a.pdf" gets the download_failed title and the body
  // "a.pdf: Network error". A success gets the download_saved title and the body "a.pdf".
  DesktopNotification shown{.title = failure ? texts->download_failed : texts->download_saved,
                            .body = file.name + (failure ? std::string(": ") + failure : std::string()),
                            .silent = true};
  // Only clicked is given; closed stays empty, so a dismissed notification leads to nothing.
  notifications->show(shown, {.clicked =
                                  [folder = file.folder_uri] {
                                    if (!folder.empty()) g_app_info_launch_default_for_uri(folder.c_str(), nullptr, nullptr);
                                  }});
}

void download_finished(WebKitDownload* download, gpointer) {
  // Emitted after "failed" too.
  if (auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), destination_key)))
    destinations_in_use().erase(path);
  // With no failure mark the download ended well, so the user is told it was saved.
  if (!g_object_get_data(G_OBJECT(download), failed_key)) tell_the_user(download, nullptr);
}

void download_failed(WebKitDownload* download, GError* error, gpointer) {
  // The mark is set before the cancel test, so a download cancelled from the save dialog gets no
  // "saved" notification from download_finished either.
  g_object_set_data(G_OBJECT(download), failed_key, GINT_TO_POINTER(1));
  // The user's own cancel (of the save dialog) needs no news.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  // The engine removes the partial file of a download that stops half-way.
  const char* destination = webkit_download_get_destination(download);
  std::fprintf(stderr, "mirvo: download to %s failed: %s\n", destination ? destination : "(none)",
               error ? error->message : "unknown error");
  tell_the_user(download, error ? error->message : "unknown error");
}

// Must match window.webkit.messageHandlers.mirvoDownloadLink in the script. link_world_name names
// the isolated world that both the script and the handler use.
constexpr char link_handler_name[] = "mirvoDownloadLink";
constexpr char link_world_name[] = "mirvo-downloads";

// Sees synthetic clicks too (a.click() from the page's script), but only in
// the document where it runs: the top-level one.
constexpr char link_watch_script[] = R"js((function () {
  'use strict';
  var handler = window.webkit.messageHandlers.mirvoDownloadLink;
  addEventListener('click', function (event) {
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
        if (node.hasAttribute('download') && node.href)
          handler.postMessage(JSON.stringify({ href: node.href, url: location.href, top: window === top }));
        return;
      }
    }
  }, true);
})();
)js";

// Key for the view's PageDownloads pointer, set by route_downloads and read again for each
// download.
constexpr char downloads_key[] = "mirvo-page-downloads";

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  // The headers may be absent. A missing header becomes a null pointer, which download_start turns
  // into an empty initiator or an unset frame.
  const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const char* destination = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : nullptr;
  const shell::DownloadStart start = download_start(webkit_uri_request_get_uri(request), referer, destination);
  WebKitWebView* view = webkit_download_get_web_view(download);
  const auto* downloads = view ? static_cast<const shell::PageDownloads*>(
                                     g_object_get_data(G_OBJECT(view), downloads_key))
                               : nullptr;
  // A download with no web view, or a view with no rule or a rule without decide, is refused.
  const auto answer = downloads && downloads->decide ? downloads->decide(start) : shell::DownloadAnswer::refuse;
  switch (answer) {
    case shell::DownloadAnswer::refuse:
      std::fprintf(stderr, "mirvo: download of %s refused: not started by the service's page or the user\n",
                   start.address.c_str());
      webkit_download_cancel(download);
      return;
    case shell::DownloadAnswer::ask_where:
      // The handler is connected to this download only, so only its destination is asked for.
      g_signal_connect(download, "decide-destination", G_CALLBACK(ask_for_destination), nullptr);
      break;
    case shell::DownloadAnswer::save:
      g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
      break;
  }
  // Connected only for downloads that were not refused, so a refused download reaches neither
  // handler and reserves no path.
  g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(download_finished), nullptr);
}

}  // namespace

// Example: "C:\\tmp\\.bashrc" becomes ".bashrc" and then "bashrc", and ". ." becomes empty and
// then "download".
std::string download_file_name(const std::string& suggested_name) {
  std::string name = suggested_name;
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  // Bytes 0x00 to 0x1F and 0x7F become '_'. Bytes above 0x7F, as in UTF-8 names, are kept because
  // the test uses the unsigned value.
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
  // Numbering starts at 1 and stops at the first candidate that exists() rejects.
  for (int number = 1; exists(candidate); ++number)
    candidate = folder + "/" + stem + " (" + std::to_string(number) + ")" + extension;
  return candidate;
}

std::string download_folder() {
  // g_get_user_special_dir returns null when the desktop names no Downloads folder. The fallback
  // is not created here; decide_destination creates it.
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
  return std::string(g_get_home_dir()) + "/Downloads";
}

shell::DownloadStart download_start(std::string uri, const char* referer, const char* fetch_destination) {
  // With no Referer the initiator is empty. Without Sec-Fetch-Dest the frame keeps DownloadStart's
  // default, and any value other than "document" counts as a child frame.
  shell::DownloadStart start{.address = std::move(uri), .initiator = referer ? referer : ""};
  if (fetch_destination)
    start.frame = std::string_view(fetch_destination) == "document" ? shell::FrameKind::top : shell::FrameKind::child;
  return start;
}

DownloadLinkWatch::DownloadLinkWatch(WebKitWebView* view, const shell::PageDownloads& downloads)
    : view_(view), downloads_(downloads) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  // Injected only into the top frame, at document start, in its own world, so that page scripts
  // cannot reach the listener or the handler.
  WebKitUserScript* script = webkit_user_script_new_for_world(link_watch_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                              link_world_name, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  // The detailed signal name limits delivery to messages posted to this handler.
  std::string signal = std::string("script-message-received::") + link_handler_name;
  handler_id_ = g_signal_connect(manager, signal.c_str(), G_CALLBACK(&DownloadLinkWatch::on_click), this);
  // Registered in the same world the script runs in, so the script's window.webkit.messageHandlers
  // entry resolves.
  webkit_user_content_manager_register_script_message_handler_in_world(manager, link_handler_name, link_world_name);
}

DownloadLinkWatch::~DownloadLinkWatch() {
  // Removes the signal connection and the registration; the view must still exist, as the header
  // requires.
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  g_signal_handler_disconnect(manager, handler_id_);
  webkit_user_content_manager_unregister_script_message_handler_in_world(manager, link_handler_name, link_world_name);
}

void DownloadLinkWatch::on_click(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<DownloadLinkWatch*>(data);
  // The GTK 3 API of WebKitGTK still hands this signal a result wrapper.
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Any message that is not a JSON string with a string href, a string url and a boolean top is
  // dropped without a clue.
  if (!jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  const auto click = shell::json::parse(text.get());
  if (!click || !click->is_object()) return;
  const shell::json::Value* href = click->find("href");
  const shell::json::Value* url = click->find("url");
  const shell::json::Value* top = click->find("top");
  if (!href || !href->is_string() || !url || !url->is_string() || !top || !top->is_boolean()) return;
  // Whether that document speaks for the service is the program's question.
  if (self->downloads_.clue)
    self->downloads_.clue({.kind = shell::DownloadClueKind::page_started,
                           .address = href->string(),
                           .requester = {.frame = top->boolean() ? shell::FrameKind::top : shell::FrameKind::child,
                                         .document = url->string()}});
}

void report_downloads_to(DesktopNotifications* notifications, const shell::ShellTexts* texts) {
  // Both pointers are replaced together. Passing nullptr for either one stops notifications, and
  // without texts later ask_where downloads are cancelled.
  download_news() = {notifications, texts};
}

void route_downloads(WebKitWebView* view, const shell::PageDownloads* downloads) {
  // Stored with no destroy function, so the view never frees the rule; null makes download_started
  // refuse. The const_cast is needed only because object data is an untyped pointer.
  g_object_set_data(G_OBJECT(view), downloads_key, const_cast<shell::PageDownloads*>(downloads));
}

void save_downloads_in_download_folder(WebKitWebContext* context) {
  // One connection per context, with no user data; the rule is found on each download's own view.
  g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

}  // namespace mirvo::gtk
