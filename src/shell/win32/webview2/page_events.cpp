#include "shell/win32/webview2/page_events.hpp"

#include <shlwapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "shell/local_origin.hpp"
#include "shell/page_bridge.hpp"
#include "shell/win32/webview2/com_ptr.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {
namespace {

// The scheme that `address` starts with, in lower case; empty when it starts
// with none.
std::string scheme_of(std::string_view address) {
  std::string scheme;
  for (char c : address) {
    if (c == ':') return scheme;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(other && !scheme.empty())) return {};
    scheme += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  return {};
}

bool is_web_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// What a request for a new window may hand to the desktop: web, mail and
// telephone addresses. Anything else (javascript:, file:, data:, blob:) is
// dropped.
bool opens_outside(std::string_view scheme) {
  return is_web_scheme(scheme) || scheme == "mailto" || scheme == "tel";
}

std::optional<std::string> read_uri(auto& args) {
  LPWSTR raw_uri = nullptr;
  if (FAILED(args.get_Uri(&raw_uri))) return std::nullopt;
  return to_utf8(take_co_string(raw_uri));
}

}  // namespace

void decide_navigation(const shell::NavigationHandler& handler, shell::UrlOpener* opener,
                       std::optional<UINT64>& user_started, ICoreWebView2NavigationStartingEventArgs& args) {
  if (!handler) return;
  // A target that cannot be read cannot be judged either.
  const auto uri = read_uri(args);
  if (!uri) {
    args.put_Cancel(TRUE);
    return;
  }
  if (auto target = url::parse(*uri)) {
    // A navigation and its redirects share one id, so one user-initiated
    // navigation counts as one gesture. A server redirect answers the input
    // that started the navigation, whatever the runtime says of the hop
    // itself; a new navigation without one answers none.
    BOOL user_initiated = FALSE;
    BOOL redirected = FALSE;
    UINT64 navigation_id = 0;
    shell::Navigation navigation{.target = std::move(*target)};
    if (SUCCEEDED(args.get_NavigationId(&navigation_id))) {
      const bool redirect = SUCCEEDED(args.get_IsRedirected(&redirected)) && redirected;
      if (SUCCEEDED(args.get_IsUserInitiated(&user_initiated)) && user_initiated)
        user_started = navigation_id;
      else if (!redirect)
        user_started.reset();
      if (user_started == navigation_id) navigation.gesture = navigation_id;
    }
    if (!handler(navigation)) args.put_Cancel(TRUE);
    return;
  }
  // The rule cannot judge what the parser refuses, so it never becomes the
  // window's document. The engine loads some web addresses that the parser
  // refuses (a host that its own IDNA mapping accepts, for one): the default
  // browser gets them as the engine reported them. Anything else would only
  // end in the runtime's error page or its "open this application?" dialog.
  args.put_Cancel(TRUE);
  // Cancelled either way: the page has no one to report a failure to.
  if (opener && is_web_scheme(scheme_of(*uri))) (void)opener->open_url(*uri);
}

void answer_new_window(shell::UrlOpener* opener, ICoreWebView2NewWindowRequestedEventArgs& args) {
  // A window of the runtime's own would show any site, signed in to the
  // service, outside the navigation rule: there is never one.
  args.put_Handled(TRUE);
  // The runtime has no popup blocker of its own for a web view: a script
  // (of any frame) could open the browser as often as it likes. Only the
  // user's own gesture (a middle click, a link with a target) opens it.
  BOOL user = FALSE;
  if (FAILED(args.get_IsUserInitiated(&user)) || !user) return;
  const auto uri = read_uri(args);
  // Handled either way: the page has no one to report a failure to.
  if (uri && opener && opens_outside(scheme_of(*uri))) (void)opener->open_url(*uri);
}

void answer_bridge_message(const win32::WebViewHostOptions& options, ICoreWebView2& web_view,
                           ICoreWebView2WebMessageReceivedEventArgs& args) {
  LPWSTR raw_message = nullptr;
  // Fails when the page posted something other than a string: not a bridge request.
  if (FAILED(args.TryGetWebMessageAsString(&raw_message))) return;
  const auto message = to_utf8(take_co_string(raw_message));
  const auto request = shell::bridge::parse_request(message, options.bridge_key);
  if (!request) return;

  LPWSTR raw_source = nullptr;
  std::string source;
  if (SUCCEEDED(args.get_Source(&raw_source))) source = to_utf8(take_co_string(raw_source));

  if (!options.command_handler) return;
  const std::string id = request->id;
  const auto reply =
      options.command_handler(shell::bridge::command_request(std::move(*request), options.window_label, std::move(source)));
  const auto text = to_utf16(shell::bridge::reply_message(id, reply));
  web_view.PostWebMessageAsString(text.c_str());
}

void answer_local_request(const shell::AssetLookup& assets, ICoreWebView2Environment& environment,
                          ICoreWebView2WebResourceRequestedEventArgs& args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args.get_Request(request.put())) || !request) return;
  LPWSTR raw_uri = nullptr;
  if (FAILED(request->get_Uri(&raw_uri))) return;
  const auto target = url::parse(to_utf8(take_co_string(raw_uri)));
  if (!target) return;

  const auto answer = shell::serve_local_request(target->pathname(), assets);
  int status = 404;
  const wchar_t* reason = L"Not Found";
  std::wstring headers;
  std::string body;
  if (answer) {
    status = answer->status;
    reason = status == 200 ? L"OK" : L"";
    headers = L"Content-Type: " + to_utf16(answer->content_type);
    body = answer->body;
  }
  auto stream = ComPtr<IStream>::adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), UINT(body.size())));
  if (!stream) return;
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (FAILED(environment.CreateWebResourceResponse(stream.get(), status, reason, headers.c_str(), response.put())))
    return;
  args.put_Response(response.get());
}

}  // namespace mirvo::webview2
