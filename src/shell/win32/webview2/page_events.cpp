#include "shell/win32/webview2/page_events.hpp"

#include <shlwapi.h>

#include "shell/local_origin.hpp"
#include "shell/page_bridge.hpp"
#include "shell/win32/webview2/com_ptr.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {

void decide_navigation(const shell::NavigationHandler& handler, ICoreWebView2NavigationStartingEventArgs& args) {
  if (!handler) return;
  LPWSTR raw_uri = nullptr;
  if (FAILED(args.get_Uri(&raw_uri))) return;
  const auto uri = to_utf8(take_co_string(raw_uri));
  // The engine reports only addresses it can load; one the parser rejects is
  // left to the engine, like every other non-web address.
  const auto target = url::parse(uri);
  if (!target) return;
  if (!handler(*target)) args.put_Cancel(TRUE);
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
  const auto reply = options.command_handler(
      shell::CommandRequest{request->command, options.window_label, options.window_label, source, request->args_json});
  const auto text = to_utf16(shell::bridge::reply_message(request->id, reply));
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
