// UTF-8 checks and conversions used at the edges of the URL parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirvo::url {

// Whether `text` is well-formed UTF-8: shortest forms only, no surrogates,
// nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Conversions between well-formed UTF-8 and UTF-16; nullopt on ill-formed input.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
std::optional<std::string> utf16_to_utf8(std::u16string_view text);

}  // namespace mirvo::url
