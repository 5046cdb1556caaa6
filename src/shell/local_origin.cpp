/*
 * Resolves a local-origin request path to an embedded asset: one trailing slash is trimmed, the
 * rest is percent-decoded and made valid UTF-8, one leading slash is dropped, and up to four names
 * are tried in order, the front page last. The content type follows the name that was found.
 */
#include "shell/local_origin.hpp"

#include <array>
#include <utility>

#include "shell/url/percent_encode.hpp"
#include "shell/utf.hpp"

namespace mirvo::shell {

namespace {

constexpr std::string_view kFrontPage = "index.html";

struct ContentType {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<ContentType, 12> kContentTypes = {{
    {".html", "text/html"},
    {".htm", "text/html"},
    {".css", "text/css"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain"},
}};

// The first matching suffix wins and matching is case-sensitive, so ".PNG" is served as
// application/octet-stream.
std::string_view content_type_of(std::string_view name) {
  for (const auto& [extension, type] : kContentTypes) {
    if (name.ends_with(extension)) {
      return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace

std::expected<LocalResponse, std::string> serve_local_request(std::string_view path, const AssetLookup& assets) {
  std::string_view trimmed = path;
  if (trimmed.ends_with('/')) {
    trimmed.remove_suffix(1);
  }
  const std::string decoded = to_valid_utf8(url::percent_decode(trimmed));
  // Keys start with "/"; a path given without one means the same entry, and its
  // first character is kept whole.
  const std::string_view name = std::string_view(decoded).substr(decoded.starts_with('/') ? 1 : 0);
  const std::string wanted = name.empty() ? std::string(kFrontPage) : std::string(name);

  // "/docs/" tries /docs, /docs.html, /docs/index.html and /index.html; an empty path tries the
  // front page first.
  const std::array<std::string, 4> candidates = {
      wanted,
      wanted + ".html",
      wanted + "/index.html",
      std::string(kFrontPage),
  };
  for (const auto& candidate : candidates) {
    if (auto body = assets("/" + candidate)) {
      return LocalResponse{200, std::string(content_type_of(candidate)), std::move(*body)};
    }
  }
  // The message carries the path as received, before decoding.
  return std::unexpected("asset not found: " + std::string(path));
}

}  // namespace mirvo::shell
