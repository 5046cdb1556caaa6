// The page bridge's envelope: a message parses only with the right key, and
// whatever parses travels back to the page in a well-formed reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "shell/page_bridge.hpp"

namespace {

using mirvo::fuzz::check;
namespace bridge = mirvo::shell::bridge;

constexpr std::string_view key = "0123456789abcdef0123456789abcdef";
constexpr std::string_view other_key = "fedcba9876543210fedcba9876543210";

nlohmann::json parse_reply(const std::string& text) {
  auto reply = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  check(reply.is_object(), "a reply is a JSON object", text);
  return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  const auto request = bridge::parse_request(message, key);
  if (!request) return 0;
  check(!bridge::parse_request(message, other_key), "a message with one key is refused under another");

  const auto args = nlohmann::json::parse(request->args_json, nullptr, /*allow_exceptions=*/false);
  check(!args.is_discarded(), "the arguments are handed on as JSON", request->args_json);

  // The reply echoes the id, and carries a value or an error text intact.
  const auto value_reply = parse_reply(bridge::reply_message(request->id, request->args_json));
  const auto id = nlohmann::json::parse(request->id, nullptr, /*allow_exceptions=*/false);
  check(id.is_number(), "the id is a JSON number", request->id);
  check(value_reply["ok"] == true && value_reply["id"] == id, "a value reply carries the request's id");
  check(value_reply["value"] == args, "a value reply carries the value");
  const auto error_reply =
      parse_reply(bridge::reply_message(request->id, std::unexpected("refused: " + request->command)));
  check(error_reply["ok"] == false && error_reply["id"] == id && error_reply["error"].is_string(),
        "an error reply carries the id and a text");
  return 0;
}
