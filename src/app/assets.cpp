/*
 * Finds an embedded front-end file by exact key with a linear scan of the generated table, then
 * Brotli-decompresses it into a string; a missing key and a failed decode both give nothing.
 */
#include "app/assets.hpp"

#include <algorithm>

#include "app/asset_table.hpp"
#include "shell/brotli/decoder.hpp"

namespace mirvo {

std::optional<std::string> find_asset(std::string_view key) {
  const auto assets = embedded_assets();
  const auto found =
      std::find_if(assets.begin(), assets.end(), [key](const EmbeddedAsset& asset) { return asset.key == key; });
  if (found == assets.end()) {
    return std::nullopt;
  }
  auto content = brotli::decompress(found->compressed);
  if (!content) {
    return std::nullopt;
  }
  return std::string(content->begin(), content->end());
}

}  // namespace mirvo
