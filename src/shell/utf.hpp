// Conversions between the text encodings that cross the platform boundary.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace mirvo::shell {

// Appends the UTF-8 form of a code point (not a surrogate, at most U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Replaces every ill-formed UTF-8 sequence (each maximal ill-formed subpart)
// with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// UTF-8 to UTF-16; ill-formed input is replaced with U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// UTF-16 to UTF-8; nothing when the input holds an unpaired surrogate.
struct InvalidUtf16 {};
[[nodiscard]] std::expected<std::string, InvalidUtf16> utf16_to_utf8(std::u16string_view text);

// UTF-16 to UTF-8 with unpaired surrogates replaced by U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view text);

}  // namespace mirvo::shell
