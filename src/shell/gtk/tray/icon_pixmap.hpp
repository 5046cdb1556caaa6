// Converts the program's RGBA icon into the pixmaps a StatusNotifierItem
// carries: ARGB32 pixels in network byte order, at several sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/shell.hpp"

namespace mirvo::gtk::tray {

struct ArgbPixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;  // A, R, G, B bytes per pixel, top row first
};

// The image at its own size, followed by copies scaled down so that their
// longer side is 48, 32 and 22 pixels (only sizes smaller than the image).
// Fails when the pixel buffer does not hold width * height * 4 bytes.
[[nodiscard]] shell::Result<std::vector<ArgbPixmap>> icon_pixmaps(const shell::RgbaImage& image);

}  // namespace mirvo::gtk::tray
