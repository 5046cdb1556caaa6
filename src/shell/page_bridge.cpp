#include "shell/page_bridge.hpp"

#include "shell/json_quote.hpp"
#include "shell/json_value.hpp"

namespace mirvo::shell::bridge {
namespace {

// The page's side of invoke(), shared by the scripts of the page's own world.
// Everything it calls is taken before any page script runs, and the request
// text is put together from strings: a page that replaces JSON.stringify,
// Promise, String, Function.prototype.call or Object.prototype.toJSON later
// sees at most its own arguments. `send(text)` is the transport's; `text` is
// the request without its opening brace, so a transport can put its own
// fields in front.
constexpr std::string_view page_world_head = R"js((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__MIRVO_BRIDGE__')) return;
  var stringify = JSON.stringify, parse = JSON.parse, toText = String, PromiseOf = Promise;
  var define = Object.defineProperty, freeze = Object.freeze, record = Object.create;
  var pending = record(null), next = 1;
  function request(id, cmd, args) {
    var argsText = args === undefined ? '{}' : stringify(args);
    if (typeof argsText !== 'string') throw 'the arguments are not JSON';
    return '"id":' + id + ',"cmd":' + stringify(toText(cmd)) + ',"args":' + argsText + '}';
  }
  function settle(text) {
    if (typeof text !== 'string') return;
    var reply;
    try { reply = parse(text); } catch (e) { return; }
    if (reply === null || typeof reply !== 'object' || typeof reply.id !== 'number') return;
    var waiting = pending[reply.id];
    if (!waiting) return;
    delete pending[reply.id];
    if (reply.ok === true) waiting.resolve(reply.value); else waiting.reject(reply.error);
  }
  function invoke(cmd, args) {
    return new PromiseOf(function (resolve, reject) {
      var id = next++;
      var text = request(id, cmd, args);
      var waiting = record(null);
      waiting.resolve = resolve;
      waiting.reject = reject;
      pending[id] = waiting;
      send(text);
    });
  }
)js";

// WebView2 runs a document-creation script in the page's own world, so the
// key lives in this closure and reaches only the runtime's own postMessage,
// taken before the page could wrap it. It runs in every frame too; the bridge
// is the top-level document's alone, as on Linux, so a frame never holds a
// keyed sender, whichever event the runtime would hand its messages to.
constexpr std::string_view webview2_transport = R"js(  if (window !== top) return;
  var key = '@KEY@';
  var webview = window.chrome.webview;
  var post = webview.postMessage.bind(webview);
  webview.addEventListener('message', function (event) { settle(event.data); });
  function send(text) { post('{"key":"' + key + '",' + text); }
)js";

// WebKitGTK: the page's world holds no key; requests and replies cross to
// the isolated world as strings in the detail of document events.
constexpr std::string_view isolated_world_transport = R"js(  var dispatch = document.dispatchEvent.bind(document);
  var DetailEvent = CustomEvent;
  document.addEventListener('mirvo-bridge-reply', function (event) { settle(event.detail); });
  function send(text) { dispatch(new DetailEvent('mirvo-bridge-request', { detail: '{' + text })); }
)js";

constexpr std::string_view page_world_tail = R"js(  define(window, '__MIRVO_BRIDGE__', {
    value: freeze({ invoke: invoke }), writable: false, configurable: false, enumerable: false
  });
})();
)js";

// The isolated world of the top-level document. Page scripts cannot run
// here or touch this world's built-ins, so its view of location and of
// window === top is the document's own, whatever the page redefines.
constexpr std::string_view isolated_world_script = R"js((function () {
  'use strict';
  var key = '@KEY@';
  var handler = window.webkit.messageHandlers.mirvo;
  function answer(text) {
    document.dispatchEvent(new CustomEvent('mirvo-bridge-reply', { detail: text }));
  }
  document.addEventListener('mirvo-bridge-request', function (event) {
    var text = event.detail, request;
    if (typeof text !== 'string') return;
    try { request = JSON.parse(text); } catch (e) { return; }
    if (request === null || typeof request !== 'object' || typeof request.id !== 'number' ||
        typeof request.cmd !== 'string') return;
    var id = request.id;
    var message = '{"key":"' + key + '","id":' + JSON.stringify(id) + ',"cmd":' + JSON.stringify(request.cmd) +
        ',"args":' + JSON.stringify(request.args === undefined ? {} : request.args) +
        ',"document":{"url":' + JSON.stringify(location.href) + ',"top":' + (window === top) + '}}';
    handler.postMessage(message).then(answer, function (error) {
      answer(JSON.stringify({ id: id, ok: false, error: String(error && error.message || error) }));
    });
  });
})();
)js";

std::string with_key(std::string script, std::string_view key) {
  script.replace(script.find("@KEY@"), 5, key);
  return script;
}

}  // namespace

std::string make_key(std::span<const std::uint8_t, key_bytes> random) {
  constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (const std::uint8_t byte : random) {
    key += digits[byte >> 4];
    key += digits[byte & 0xF];
  }
  return key;
}

std::string page_script(std::string_view key, Transport transport) {
  if (transport == Transport::webkit_reply) return with_key(std::string(isolated_world_script), key);
  std::string script(page_world_head);
  script += with_key(std::string(webview2_transport), key);
  script += page_world_tail;
  return script;
}

std::string page_world_entry() {
  std::string script(page_world_head);
  script += isolated_world_transport;
  script += page_world_tail;
  return script;
}

std::optional<Request> parse_request(std::string_view message, std::string_view key) {
  const auto parsed = json::parse(message);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const json::Value* found_key = parsed->find("key");
  const json::Value* id = parsed->find("id");
  const json::Value* command = parsed->find("cmd");
  if (!found_key || !found_key->is_string() || found_key->string() != key) return std::nullopt;
  if (!id || !id->is_number() || !command || !command->is_string()) return std::nullopt;
  const json::Value* args = parsed->find("args");
  Request request{
      .id = std::string(id->source()),
      .command = command->string(),
      .args_json = args ? std::string(args->source()) : "{}",
  };
  if (const json::Value* document = parsed->find("document")) {
    if (!document->is_object()) return std::nullopt;
    const json::Value* url = document->find("url");
    const json::Value* top = document->find("top");
    if (!url || !url->is_string() || !top || !top->is_boolean()) return std::nullopt;
    request.document = SourceDocument{.url = url->string(), .top_level = top->boolean()};
  }
  return request;
}

CommandRequest command_request(Request request, std::string_view window_label, std::string document_url) {
  return CommandRequest{
      .command = std::move(request.command),
      .window_label = std::string(window_label),
      .webview_label = std::string(window_label),
      .document_url = std::move(document_url),
      .args_json = std::move(request.args_json),
  };
}

std::string reply_message(std::string_view id, const CommandReply& reply) {
  // Members in the order of their names.
  std::string message = "{";
  if (!reply) message += "\"error\":" + json::quote(reply.error()) + ",";
  message += "\"id\":";
  message += id;
  message += reply ? ",\"ok\":true" : ",\"ok\":false";
  if (reply) {
    // The command's value goes out as the command wrote it, once it is known to be JSON.
    const auto value = json::parse(*reply);
    message += ",\"value\":";
    message += value ? value->source() : "null";
  }
  message += '}';
  return message;
}

}  // namespace mirvo::shell::bridge
