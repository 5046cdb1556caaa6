/*
 * Turns one string message from the page into a command: the message is parsed against the bridge
 * key and sent to the command handler with the window label and the page's source address, and the
 * reply, tagged with the request id, goes back to the page as a string message.
 */
#include "shell/win32/webview2/bridge_messages.hpp"

#include <string>

#include "shell/page_bridge.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {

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
  // Copied first, because the request is moved into the command request below.
  const std::string id = request->id;
  const auto reply =
      options.command_handler(shell::bridge::command_request(std::move(*request), options.window_label, std::move(source)));
  const auto text = to_utf16(shell::bridge::reply_message(id, reply));
  web_view.PostWebMessageAsString(text.c_str());
}

}  // namespace mirvo::webview2
