// Domain to ASCII (UTS #46 ToASCII with the options of the WHATWG URL
// Standard: non-transitional, CheckHyphens off, CheckBidi and CheckJoiners
// on, UseSTD3ASCIIRules off, no DNS length check).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"

namespace mirvo::url {

// `domain` is UTF-8. Invalid UTF-8 fails, as U+FFFD would after decoding.
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

// One label that is not plain ASCII, or that starts with "xn--", converted by
// the operating system's IDNA library. Implemented once per platform
// (idna_libidn2.cpp, idna_win32.cpp). The result may contain dots, because
// UTS #46 maps the ideographic full stops to ".".
std::expected<std::string, ParseError> label_to_ascii(std::string_view label);

}  // namespace mirvo::url
