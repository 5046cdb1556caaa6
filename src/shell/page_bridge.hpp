// The page bridge's protocol, shared by both backends: the scripts that give
// pages `window.__MIRVO_BRIDGE__.invoke(command, args)`, and the JSON messages
// that travel between those scripts and the host.
//
// Page to host: {"key": K, "id": N, "cmd": "...", "args": {...}}, and from an
// isolated world also "document": {"url": "...", "top": true|false}, that
// world's own view of the document that sent the request.
// Host to page: {"id": N, "ok": true, "value": V} or {"id": N, "ok": false, "error": "text"}
//
// The key never sits in an object or function that page code can reach: the
// message text is put together from strings, and only the page's own
// arguments go through JSON.stringify.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::shell::bridge {

// How the page script hands a message to the host.
enum class Transport {
  // The key-holding script runs in an isolated script world of the top-level
  // document and calls window.webkit.messageHandlers.mirvo.postMessage(text),
  // whose promise the host resolves with the reply text. The page's own world
  // gets page_world_entry(), which talks to it through document events.
  webkit_reply,
  // The script runs in the page's own world: window.chrome.webview.postMessage(text);
  // replies come back as message events carrying the reply text.
  webview2_message,
};

// The bytes of a key: 128 bits, drawn by the backend from the system's
// cryptographically secure random source.
inline constexpr std::size_t key_bytes = 16;

// The key for this process, in hex, from `random` bytes.
std::string make_key(std::span<const std::uint8_t, key_bytes> random);

// The key-holding script for one transport, with the key sealed inside a closure.
std::string page_script(std::string_view key, Transport transport);

// For Transport::webkit_reply: the script of the page's own world, holding no
// key, that offers window.__MIRVO_BRIDGE__ and forwards to the isolated world.
std::string page_world_entry();

// The sending document as the isolated world saw it.
struct SourceDocument {
  std::string url;
  bool top_level = false;
};

struct Request {
  // The request's number as the page wrote it (JSON number text), which the
  // reply echoes.
  std::string id;
  std::string command;
  std::string args_json;
  // Present only when the message carried a well-formed "document".
  std::optional<SourceDocument> document;
};

// Parses a message from a page. Nothing (drop it silently) when it is not a
// well-formed request or its key is not `key`.
std::optional<Request> parse_request(std::string_view message, std::string_view key);

// The request as the program's command handler sees it: the page's command
// and arguments, the labels the program gave the calling window (whose one
// web view carries the same label), and the calling document's address as
// the backend learned it.
CommandRequest command_request(Request request, std::string_view window_label, std::string document_url);

// The reply text for the page script to the request numbered `id` (JSON
// number text, as Request::id holds it).
std::string reply_message(std::string_view id, const CommandReply& reply);

}  // namespace mirvo::shell::bridge
