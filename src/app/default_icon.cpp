/*
 * Converts a platform icon's BGRA pixels to RGBA, taking alpha from the pixels or, when every
 * alpha byte is zero, from a per-pixel mask.
 */
#include "app/default_icon.hpp"

#include <algorithm>
#include <cstddef>

namespace mirvo {

std::optional<shell::RgbaImage> icon_to_rgba(const shell::IconBitmap& icon) {
  if (icon.width <= 0 || icon.height <= 0 || icon.bgra.empty()) return std::nullopt;
  const std::size_t pixels = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
  if (icon.bgra.size() != pixels * 4) return std::nullopt;

  bool has_alpha = false;
  // One nonzero alpha byte anywhere makes the pixels' alpha authoritative; the loop stops at the
  // first.
  for (std::size_t i = 0; i < pixels && !has_alpha; ++i) has_alpha = icon.bgra[i * 4 + 3] != 0;
  // Without alpha, the mask must hold exactly one byte per pixel, e.g. 256 bytes for a 16x16 icon.
  if (!has_alpha && icon.mask.size() != pixels) return std::nullopt;

  shell::RgbaImage image{.width = icon.width, .height = icon.height, .rgba = std::vector<std::uint8_t>(pixels * 4)};
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = &icon.bgra[i * 4];
    std::uint8_t* out = &image.rgba[i * 4];
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = has_alpha ? in[3] : (icon.mask[i] == 0 ? 0xFF : 0x00);
  }
  return image;
}

}  // namespace mirvo
