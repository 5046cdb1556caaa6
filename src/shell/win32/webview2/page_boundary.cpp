#include "shell/win32/webview2/page_boundary.hpp"

#include "shell/json_value.hpp"
#include "shell/win32/standard_error.hpp"
#include "shell/win32/webview2/text.hpp"
#include "shell/win32/webview2/user_input.hpp"

namespace mirvo::webview2 {
namespace {

std::string failure(const char* step, HRESULT result) {
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string("WebView2: ") + step + " failed (" + code + ")";
}

// Runs in every document, acts in the top-level one. Page code there is the
// service's own; a frame of another site cannot reach this document. What it
// needs is taken before the page's own scripts run.
constexpr std::string_view link_watch_script = R"js((function () {
  'use strict';
  if (window !== top || !window.chrome || !window.chrome.webview) return;
  var webview = window.chrome.webview;
  var post = webview.postMessage.bind(webview);
  var stringify = JSON.stringify;
  var report = function (key, value) { var m = {}; m[key] = value; post(stringify(m)); };
  var menuOpen = false;
  var linkOf = function (path) {
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) return node;
    }
    return null;
  };
  addEventListener('click', function (event) {
    var link = linkOf(event.composedPath());
    if (link && link.hasAttribute('download') && link.href) report('mirvoDownloadLink', link.href);
  }, true);
  // Fired only for navigations that this document (or one of its origin)
  // starts; another site's frame that sends the top somewhere fires none.
  // Download links are reported by their click above, once.
  if (window.navigation) navigation.addEventListener('navigate', function (event) {
    if (!event.destination.sameDocument && !event.downloadRequest) report('mirvoNavigation', event.destination.url);
  });
  // What the runtime's menu can save: the link, else the image or the media.
  addEventListener('contextmenu', function (event) {
    var path = event.composedPath();
    var link = linkOf(path);
    var target = link && link.href ? link.href : '';
    var node = path[0];
    if (!target && (node instanceof HTMLImageElement || node instanceof HTMLMediaElement))
      target = node.currentSrc || node.src || '';
    menuOpen = true;
    report('mirvoContextMenu', target);
  }, true);
  var closed = function () {
    if (!menuOpen) return;
    menuOpen = false;
    report('mirvoContextMenuClosed', true);
  };
  addEventListener('pointerdown', closed, true);
  addEventListener('keydown', closed, true);
})();
)js";

}  // namespace

std::string_view download_link_script() { return link_watch_script; }

void PageBoundary::report(shell::DownloadClue clue) const {
  if (options_.downloads.clue) options_.downloads.clue(clue);
}

shell::Result<> PageBoundary::wire(const ComPtr<ICoreWebView2>& web_view) {
  if (auto v18 = web_view.query<ICoreWebView2_18>()) {
    auto added = add_event_handler(v18, &ICoreWebView2_18::add_LaunchingExternalUriScheme,
                                   &ICoreWebView2_18::remove_LaunchingExternalUriScheme,
                                   make_handler<ICoreWebView2LaunchingExternalUriSchemeEventHandler>(
                                       [this](ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
                                         if (args) on_external_launch(*args);
                                         return S_OK;
                                       }));
    if (!added) return std::unexpected(shell::Error{failure("add_LaunchingExternalUriScheme", added.error())});
    external_launch_ = std::move(*added);
  }

  auto v4 = web_view.query<ICoreWebView2_4>();
  if (!v4) return {};
  // A frame's navigation whose answer is a file turns into a download; the
  // rule keeps its address past the navigation's end, as the runtime may
  // report the download before or after it.
  auto frame_started = add_event_handler(web_view, &ICoreWebView2::add_FrameNavigationStarting,
                                         &ICoreWebView2::remove_FrameNavigationStarting,
                                         make_handler<ICoreWebView2NavigationStartingEventHandler>(
                                             [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                               LPWSTR uri = nullptr;
                                               if (args && SUCCEEDED(args->get_Uri(&uri)))
                                                 report({.kind = shell::DownloadClueKind::frame_navigation,
                                                         .address = to_utf8(take_co_string(uri))});
                                               return S_OK;
                                             }));
  if (!frame_started)
    return std::unexpected(shell::Error{failure("add_FrameNavigationStarting", frame_started.error())});
  frame_navigation_ = std::move(*frame_started);

  // The arguments' layout is not declared here: the event says only that the
  // runtime shows its menu; the top-level document's script names its target.
  // So a menu over another site's frame, which that script cannot see, allows
  // no download at all; and a menu closed without a choice is seen only when
  // the user goes on in the top-level document: closed with Escape, or by a
  // click outside it, its allowance stays for its few seconds, for exactly
  // its target.
  if (auto v11 = web_view.query<ICoreWebView2_11>()) {
    auto added = add_event_handler(v11, &ICoreWebView2_11::add_ContextMenuRequested,
                                   &ICoreWebView2_11::remove_ContextMenuRequested,
                                   make_handler<ICoreWebView2ContextMenuRequestedEventHandler>(
                                       [this](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs*) {
                                         report({.kind = shell::DownloadClueKind::menu_shown});
                                         return S_OK;
                                       }));
    if (!added) return std::unexpected(shell::Error{failure("add_ContextMenuRequested", added.error())});
    context_menu_ = std::move(*added);
  }

  auto added = add_event_handler(v4, &ICoreWebView2_4::add_DownloadStarting, &ICoreWebView2_4::remove_DownloadStarting,
                                 make_handler<ICoreWebView2DownloadStartingEventHandler>(
                                     [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                                       if (args) on_download(*args);
                                       return S_OK;
                                     }));
  if (!added) return std::unexpected(shell::Error{failure("add_DownloadStarting", added.error())});
  download_ = std::move(*added);
  return {};
}

void PageBoundary::reset() {
  external_launch_.reset();
  download_.reset();
  frame_navigation_.reset();
  context_menu_.reset();
}

void PageBoundary::on_web_message(ICoreWebView2WebMessageReceivedEventArgs& args) {
  LPWSTR raw_source = nullptr;
  LPWSTR raw_message = nullptr;
  if (FAILED(args.get_Source(&raw_source))) return;
  // The view's event carries the top-level document's messages only (a
  // frame's go to the frame's own event, which the host never asks for), and
  // the browser process names their Source; whether that document speaks
  // for the service is the program's question. What the service's document
  // reports is believed: a compromised web process of the service's page
  // could report any address as its own download. A report that arrives
  // after its download (the two travel apart) leaves the download refused.
  const shell::PageRequester requester{.frame = shell::FrameKind::top, .document = to_utf8(take_co_string(raw_source))};
  // Fails when the page posted something other than a string.
  if (FAILED(args.TryGetWebMessageAsString(&raw_message))) return;
  const auto message = shell::json::parse(to_utf8(take_co_string(raw_message)));
  if (!message || !message->is_object()) return;
  struct Report {
    const char* key;
    shell::DownloadClueKind kind;
  };
  for (const Report& known : {Report{"mirvoDownloadLink", shell::DownloadClueKind::page_started},
                              Report{"mirvoNavigation", shell::DownloadClueKind::page_started},
                              Report{"mirvoContextMenu", shell::DownloadClueKind::menu_target}}) {
    const shell::json::Value* address = message->find(known.key);
    if (address && address->is_string())
      report({.kind = known.kind, .address = address->string(), .requester = requester});
  }
  if (message->find("mirvoContextMenuClosed"))
    report({.kind = shell::DownloadClueKind::menu_closed, .requester = requester});
}

void PageBoundary::on_external_launch(ICoreWebView2LaunchingExternalUriSchemeEventArgs& args) {
  // Cancelled in every case: the runtime's own dialog never shows, and the
  // program's rule decides whether the desktop's handler gets the address.
  args.put_Cancel(TRUE);
  LPWSTR raw_uri = nullptr;
  LPWSTR raw_origin = nullptr;
  if (FAILED(args.get_Uri(&raw_uri))) return;
  std::string uri = to_utf8(take_co_string(raw_uri));
  // The runtime names the initiator's origin: the frame's own, the top-level
  // document's for a script, the precursor of an opaque one, and nothing for
  // the host's own Navigate (which never asks for another program).
  if (FAILED(args.get_InitiatingOrigin(&raw_origin))) return;
  BOOL user = FALSE;
  const bool user_initiated = SUCCEEDED(args.get_IsUserInitiated(&user)) && user;
  if (options_.navigation_handler)
    (void)options_.navigation_handler(
        {.kind = shell::NavigationKind::external_app,
         .address = std::move(uri),
         .gesture = options_.user_input ? gesture_of(user_initiated, *options_.user_input) : std::nullopt,
         .initiator = to_utf8(take_co_string(raw_origin))});
}

void PageBoundary::on_download(ICoreWebView2DownloadStartingEventArgs& args) {
  ComPtr<ICoreWebView2DownloadOperation> operation;
  LPWSTR raw_uri = nullptr;
  if (FAILED(args.get_DownloadOperation(operation.put())) || !operation || FAILED(operation->get_Uri(&raw_uri))) {
    args.put_Cancel(TRUE);
    return;
  }
  // The event names no frame and no initiator: the rule judges from what the
  // other events reported.
  const std::string uri = to_utf8(take_co_string(raw_uri));
  const auto answer = options_.downloads.decide ? options_.downloads.decide({.address = uri})
                                                : shell::DownloadAnswer::refuse;
  // Saved and chosen files both go the runtime's own way: to the profile's
  // download folder (the user's Downloads folder unless changed), under a
  // name that replaces no file there, with the runtime's download list.
  if (answer != shell::DownloadAnswer::refuse) return;
  args.put_Cancel(TRUE);
  win32::write_standard_error("Mirvo: download of " + uri +
                              " refused: not started by the service's page or the user\n");
}

}  // namespace mirvo::webview2
