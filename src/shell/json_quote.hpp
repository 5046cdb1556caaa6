// JSON text written by the program: a string literal.
#pragma once

#include <string>
#include <string_view>

namespace mirvo::shell::json {

// `text` as a JSON string literal, quotes included. Quotes, backslashes and
// control characters are escaped, everything else is kept as it is; each
// ill-formed UTF-8 sequence (each maximal ill-formed subpart) becomes U+FFFD,
// so the result is always valid JSON.
std::string quote(std::string_view text);

}  // namespace mirvo::shell::json
