// The host parser of the WHATWG URL Standard. It returns the host already
// serialized: a lower-case ASCII domain, a dotted IPv4 address, a bracketed
// IPv6 address, or a percent-encoded opaque host (for non-special schemes).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"

namespace mirvo::url {

enum class HostKind { special, opaque };

[[nodiscard]] std::expected<std::string, ParseError> parse_host(std::string_view input, HostKind kind);

}  // namespace mirvo::url
