// IPv6 addresses in a URL host: parsing of the text between the brackets
// (with "::" compression and an embedded dotted IPv4 tail) and the
// serialization that compresses the first longest run of zero pieces.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"

namespace mirvo::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

[[nodiscard]] std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input);

// Without the brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace mirvo::url
