#include "shell/win32/webview2/page_boundary.hpp"

#include <algorithm>

#include "shell/json_value.hpp"
#include "shell/url/url.hpp"
#include "shell/win32/standard_error.hpp"
#include "shell/win32/webview2/user_input.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {
namespace {

// Whether `address` (a URL, or an origin as the runtime serializes one) is of
// exactly `origin` ("https://host:port"): scheme, host and port.
bool of_origin(std::string_view address, std::string_view origin) {
  const auto parsed = url::parse(address);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") &&
         parsed->scheme + "://" + parsed->host_and_port() == origin;
}

bool is_service_blob(std::string_view uri, std::string_view service_origin) {
  constexpr std::string_view blob = "blob:";
  return uri.starts_with(blob) && of_origin(uri.substr(blob.size()), service_origin);
}

std::string failure(const char* step, HRESULT result) {
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string("WebView2: ") + step + " failed (" + code + ")";
}

// Runs in every document, acts in the top-level one. Page code there is the
// service's own; a frame of another site cannot reach this document.
constexpr std::string_view link_watch_script = R"js((function () {
  'use strict';
  if (window !== top || !window.chrome || !window.chrome.webview) return;
  var webview = window.chrome.webview;
  var post = webview.postMessage.bind(webview);
  var stringify = JSON.stringify;
  addEventListener('click', function (event) {
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
        if (node.hasAttribute('download') && node.href) post(stringify({ mirvoDownloadLink: node.href }));
        return;
      }
    }
  }, true);
})();
)js";

}  // namespace

std::string_view download_link_script() { return link_watch_script; }

void DownloadStarters::frame_navigation_started(std::uint64_t id, std::string uri) {
  if (frame_navigations_.size() >= kept_navigations) frame_navigations_.erase(frame_navigations_.begin());
  frame_navigations_.emplace_back(id, std::move(uri));
}

void DownloadStarters::frame_navigation_ended(std::uint64_t id) {
  std::erase_if(frame_navigations_, [id](const auto& navigation) { return navigation.first == id; });
}

void DownloadStarters::service_link_clicked(std::string uri) {
  if (clicked_links_.size() >= kept_links) clicked_links_.pop_front();
  clicked_links_.push_back(std::move(uri));
}

bool DownloadStarters::may_save(std::string_view uri) {
  const auto by_frame = std::find_if(frame_navigations_.begin(), frame_navigations_.end(),
                                     [uri](const auto& navigation) { return navigation.second == uri; });
  if (by_frame != frame_navigations_.end()) {
    frame_navigations_.erase(by_frame);
    return false;
  }
  if (const auto clicked = std::find(clicked_links_.begin(), clicked_links_.end(), uri);
      clicked != clicked_links_.end()) {
    clicked_links_.erase(clicked);
    return true;
  }
  // Saving a link or an image is the user's own choice, whatever site it is on.
  if (std::exchange(context_menu_open_, false)) return true;
  return of_origin(uri, service_origin_) || is_service_blob(uri, service_origin_);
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
  auto frame_started = add_event_handler(web_view, &ICoreWebView2::add_FrameNavigationStarting,
                                         &ICoreWebView2::remove_FrameNavigationStarting,
                                         make_handler<ICoreWebView2NavigationStartingEventHandler>(
                                             [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                               LPWSTR uri = nullptr;
                                               UINT64 id = 0;
                                               if (args && SUCCEEDED(args->get_NavigationId(&id)) &&
                                                   SUCCEEDED(args->get_Uri(&uri)))
                                                 downloads_.frame_navigation_started(id, to_utf8(take_co_string(uri)));
                                               return S_OK;
                                             }));
  if (!frame_started) return std::unexpected(shell::Error{failure("add_FrameNavigationStarting", frame_started.error())});
  frame_navigation_ = std::move(*frame_started);

  auto frame_ended = add_event_handler(web_view, &ICoreWebView2::add_FrameNavigationCompleted,
                                       &ICoreWebView2::remove_FrameNavigationCompleted,
                                       make_handler<ICoreWebView2NavigationCompletedEventHandler>(
                                           [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                                             UINT64 id = 0;
                                             if (args && SUCCEEDED(args->get_NavigationId(&id)))
                                               downloads_.frame_navigation_ended(id);
                                             return S_OK;
                                           }));
  if (!frame_ended) return std::unexpected(shell::Error{failure("add_FrameNavigationCompleted", frame_ended.error())});
  frame_navigation_end_ = std::move(*frame_ended);

  if (auto v11 = web_view.query<ICoreWebView2_11>()) {
    auto added = add_event_handler(v11, &ICoreWebView2_11::add_ContextMenuRequested,
                                   &ICoreWebView2_11::remove_ContextMenuRequested,
                                   make_handler<ICoreWebView2ContextMenuRequestedEventHandler>(
                                       [this](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs*) {
                                         downloads_.context_menu_opened();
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
  frame_navigation_end_.reset();
  context_menu_.reset();
  // Navigation ids belong to the web view that is going.
  downloads_ = DownloadStarters(options_.service_origin);
}

void PageBoundary::on_web_message(ICoreWebView2WebMessageReceivedEventArgs& args) {
  LPWSTR raw_source = nullptr;
  LPWSTR raw_message = nullptr;
  if (FAILED(args.get_Source(&raw_source))) return;
  if (!of_origin(to_utf8(take_co_string(raw_source)), options_.service_origin)) return;
  // Fails when the page posted something other than a string.
  if (FAILED(args.TryGetWebMessageAsString(&raw_message))) return;
  const auto message = shell::json::parse(to_utf8(take_co_string(raw_message)));
  if (!message || !message->is_object()) return;
  const shell::json::Value* link = message->find("mirvoDownloadLink");
  if (link && link->is_string()) downloads_.service_link_clicked(link->string());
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
  const std::string uri = to_utf8(take_co_string(raw_uri));
  if (downloads_.may_save(uri)) return;
  args.put_Cancel(TRUE);
  win32::write_standard_error("Mirvo: download of " + uri + " refused: not started by the service's page or the user\n");
}

}  // namespace mirvo::webview2
