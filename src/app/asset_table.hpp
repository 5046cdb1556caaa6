// The front-end files compiled into the program, Brotli-compressed. The
// definition is generated at build time by tools/embed_assets.py.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mirvo {

struct EmbeddedAsset {
  std::string_view key;  // "/" + path relative to the front-end directory
  std::span<const std::uint8_t> compressed;
};

std::span<const EmbeddedAsset> embedded_assets();

}  // namespace mirvo
