// Lookup of the embedded front-end files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirvo {

// The decompressed content of the asset stored under `key` ("/index.html"),
// or nothing when there is none or its stored bytes do not decode. Every call
// decompresses anew; nothing is cached.
std::optional<std::string> find_asset(std::string_view key);

}  // namespace mirvo
