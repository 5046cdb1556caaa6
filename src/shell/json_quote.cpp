/*
 * Writes text as a JSON string literal: the bytes are first made valid UTF-8, then quotes,
 * backslashes and control characters are escaped.
 */
#include "shell/json_quote.hpp"

#include <algorithm>

#include "shell/json_escapes.hpp"
#include "shell/utf.hpp"

namespace mirvo::shell::json {

std::string quote(std::string_view text) {
  const std::string valid = to_valid_utf8(text);
  std::string out;
  out.reserve(valid.size() + 2);
  out += '"';
  for (const char c : valid) {
    if (const auto* escape = std::ranges::find(short_escapes, c, &ShortEscape::character);
        escape != short_escapes.end()) {
      out += '\\';
      out += escape->letter;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace mirvo::shell::json
