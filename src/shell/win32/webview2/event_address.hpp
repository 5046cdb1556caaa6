// The address that a navigation or a request for a new window carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {

// The scheme that `address` starts with, in lower case; empty when it starts
// with none.
std::string scheme_of(std::string_view address);

bool is_web_scheme(std::string_view scheme);

// The address of the event `args`; nothing when the runtime does not hand it over.
std::optional<std::string> read_uri(auto& args) {
  LPWSTR raw_uri = nullptr;
  if (FAILED(args.get_Uri(&raw_uri))) return std::nullopt;
  return to_utf8(take_co_string(raw_uri));
}

}  // namespace mirvo::webview2
