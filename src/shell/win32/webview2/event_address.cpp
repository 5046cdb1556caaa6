/*
 * Reads the leading scheme of an address and tells web schemes from the rest.
 */
#include "shell/win32/webview2/event_address.hpp"

namespace mirvo::webview2 {

std::string scheme_of(std::string_view address) {
  std::string scheme;
  for (char c : address) {
    if (c == ':') return scheme;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(other && !scheme.empty())) return {};
    scheme += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  return {};
}

bool is_web_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace mirvo::webview2
