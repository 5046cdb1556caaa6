// The page bridge's protocol, shared by both backends: the script that gives
// pages `window.__MIRVO_BRIDGE__.invoke(command, args)`, and the JSON messages
// that travel between that script and the host.
//
// Page to host: {"key": K, "id": N, "cmd": "...", "args": {...}}
// Host to page: {"id": N, "ok": true, "value": V} or {"id": N, "ok": false, "error": "text"}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::shell::bridge {

// How the page script hands a message to the host.
enum class Transport {
  // window.webkit.messageHandlers.mirvo.postMessage(text) returns a promise
  // that the host resolves with the reply text.
  webkit_reply,
  // window.chrome.webview.postMessage(text); replies come back as message
  // events carrying the reply text.
  webview2_message,
};

// A fresh random key for this process (128 bits, hex).
std::string make_key();

// The page script for one transport, with the key sealed inside a closure.
std::string page_script(std::string_view key, Transport transport);

struct Request {
  double id = 0;
  std::string command;
  std::string args_json;
};

// Parses a message from a page. Nothing (drop it silently) when it is not a
// well-formed request or its key is not `key`.
std::optional<Request> parse_request(std::string_view message, std::string_view key);

// The reply text for the page script.
std::string reply_message(double id, const CommandReply& reply);

}  // namespace mirvo::shell::bridge
