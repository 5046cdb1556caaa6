#include "shell/page_bridge.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include <nlohmann/json.hpp>

namespace mirvo::shell::bridge {
namespace {

// The page side. The key lives only in this closure; pages reach the host
// through the frozen invoke function, which cannot be replaced.
constexpr std::string_view script_head = R"js((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__MIRVO_BRIDGE__')) return;
  var key = '@KEY@';
  var stringify = JSON.stringify, parse = JSON.parse;
  var next = 1;
  function settle(text, resolve, reject) {
    var reply;
    try { reply = parse(text); } catch (e) { reject('malformed reply'); return; }
    if (reply.ok) resolve(reply.value); else reject(reply.error);
  }
)js";

constexpr std::string_view webkit_transport = R"js(  var handler = window.webkit.messageHandlers.mirvo;
  var post = handler.postMessage.bind(handler);
  function invoke(cmd, args) {
    var message = stringify({ key: key, id: next++, cmd: String(cmd), args: args === undefined ? {} : args });
    return new Promise(function (resolve, reject) {
      post(message).then(function (text) { settle(text, resolve, reject); }, reject);
    });
  }
)js";

constexpr std::string_view webview2_transport = R"js(  var webview = window.chrome.webview;
  var post = webview.postMessage.bind(webview);
  var pending = new Map();
  webview.addEventListener('message', function (event) {
    if (typeof event.data !== 'string') return;
    var reply;
    try { reply = parse(event.data); } catch (e) { return; }
    var waiting = reply && pending.get(reply.id);
    if (!waiting) return;
    pending.delete(reply.id);
    settle(event.data, waiting.resolve, waiting.reject);
  });
  function invoke(cmd, args) {
    var id = next++;
    var message = stringify({ key: key, id: id, cmd: String(cmd), args: args === undefined ? {} : args });
    return new Promise(function (resolve, reject) {
      pending.set(id, { resolve: resolve, reject: reject });
      post(message);
    });
  }
)js";

constexpr std::string_view script_tail = R"js(  Object.defineProperty(window, '__MIRVO_BRIDGE__', {
    value: Object.freeze({ invoke: invoke }), writable: false, configurable: false, enumerable: false
  });
})();
)js";

}  // namespace

std::string make_key() {
  std::random_device device;
  std::array<std::uint32_t, 4> words{};
  for (auto& word : words) word = device();
  constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (std::uint32_t word : words) {
    for (int shift = 28; shift >= 0; shift -= 4) key += digits[(word >> shift) & 0xF];
  }
  return key;
}

std::string page_script(std::string_view key, Transport transport) {
  std::string script(script_head);
  script.replace(script.find("@KEY@"), 5, key);
  script += transport == Transport::webkit_reply ? webkit_transport : webview2_transport;
  script += script_tail;
  return script;
}

std::optional<Request> parse_request(std::string_view message, std::string_view key) {
  const auto json = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  const auto found_key = json.find("key");
  const auto id = json.find("id");
  const auto command = json.find("cmd");
  if (found_key == json.end() || !found_key->is_string() || found_key->get_ref<const std::string&>() != key) {
    return std::nullopt;
  }
  if (id == json.end() || !id->is_number() || command == json.end() || !command->is_string()) return std::nullopt;
  const auto args = json.find("args");
  return Request{
      .id = id->get<double>(),
      .command = command->get<std::string>(),
      .args_json = args == json.end() ? "{}" : args->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
  };
}

std::string reply_message(double id, const CommandReply& reply) {
  // Page scripts number their requests with integers; echo them as such.
  const bool integral = std::trunc(id) == id && std::fabs(id) < 9007199254740992.0;
  nlohmann::json message{{"ok", reply.has_value()}};
  message["id"] = integral ? nlohmann::json(static_cast<std::int64_t>(id)) : nlohmann::json(id);
  if (reply) {
    auto value = nlohmann::json::parse(*reply, nullptr, /*allow_exceptions=*/false);
    message["value"] = value.is_discarded() ? nlohmann::json() : std::move(value);
  } else {
    message["error"] = reply.error();
  }
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mirvo::shell::bridge
