// The local origin's path resolution over the program's embedded pages: any
// path is answered with one of those pages, looked up under a "/" key that is
// valid UTF-8, with the content type of the key it was found under.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/assets.hpp"
#include "check.hpp"
#include "shell/local_origin.hpp"
#include "shell/utf.hpp"

namespace {

using mirvo::fuzz::check;

std::string_view type_for(std::string_view key) {
  if (key.ends_with(".html")) return "text/html";
  if (key.ends_with(".js")) return "text/javascript";
  if (key.ends_with(".css")) return "text/css";
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  std::string found_key;
  std::optional<std::string> found_body;
  const auto lookup = [&](std::string_view key) -> std::optional<std::string> {
    check(key.starts_with('/'), "assets are looked up under a key that starts with /", key);
    check(mirvo::shell::is_valid_utf8(key), "assets are looked up under valid UTF-8", key);
    check(!found_body, "the lookup stops at the first asset found");
    found_body = mirvo::find_asset(key);
    if (found_body) found_key = key;
    return found_body;
  };
  const auto response = mirvo::shell::serve_local_request(path, lookup);
  check(response.has_value(), "the front page answers every path");
  check(found_body && response->body == *found_body, "the body is the asset found");
  check(response->status == 200, "a found asset is served with status 200");
  const auto expected_type = type_for(found_key);
  check(expected_type.empty() || response->content_type == expected_type, "the content type follows the key",
        found_key + " as " + response->content_type);

  // Without any page the answer is an error that names the path.
  const auto nothing = mirvo::shell::serve_local_request(path, [](std::string_view) { return std::nullopt; });
  check(!nothing && nothing.error() == "asset not found: " + std::string(path), "a missing page is reported");
  return 0;
}
