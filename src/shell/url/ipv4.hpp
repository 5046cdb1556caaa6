// IPv4 addresses in a URL host: every numeric form that the WHATWG URL
// Standard accepts (decimal, octal with a leading 0, hex with 0x, one to four
// parts), and its dotted-decimal serialization.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"

namespace mirvo::url {

// Whether a host after domain-to-ASCII must be read as an IPv4 address: its
// last label (ignoring one trailing dot) is all digits or a valid 0x number.
bool ends_in_a_number(std::string_view host);

[[nodiscard]] std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view host);

std::string serialize_ipv4(std::uint32_t address);

}  // namespace mirvo::url
