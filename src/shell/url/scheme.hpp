// Facts about schemes that the parser and the serializer share.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mirvo::url {

// http, https, ws, wss, ftp and file.
bool is_special_scheme(std::string_view scheme);

// 80 for http and ws, 443 for https and wss, 21 for ftp; none otherwise.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace mirvo::url
