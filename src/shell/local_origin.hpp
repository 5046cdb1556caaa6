// Answers requests of the shell's local origin from the embedded assets. Every
// path falls back to the front page, so the origin always shows that page.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::shell {

// Where the shell serves its own pages: mirvo://localhost/, or, where the web
// view only intercepts http, http://mirvo.localhost/.
inline constexpr char local_scheme[] = "mirvo";
inline constexpr char local_host[] = "localhost";
inline constexpr char local_http_host[] = "mirvo.localhost";

struct LocalResponse {
  int status;
  std::string content_type;
  std::string body;
};

// `path` is the request URL's path, without query or fragment. Fails with
// "asset not found: " + path when not even the front page exists.
[[nodiscard]] std::expected<LocalResponse, std::string> serve_local_request(std::string_view path, const AssetLookup& assets);

}  // namespace mirvo::shell
