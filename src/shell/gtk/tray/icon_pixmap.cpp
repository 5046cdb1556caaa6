#include "shell/gtk/tray/icon_pixmap.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace mirvo::gtk::tray {
namespace {

// Hosts pick the pixmap closest to their panel size; these cover the usual
// panel heights without making the host scale a large icon down itself.
constexpr std::array<int, 3> scaled_sizes = {48, 32, 22};

ArgbPixmap to_argb(const shell::RgbaImage& image) {
  ArgbPixmap pixmap{image.width, image.height, {}};
  pixmap.argb.resize(image.rgba.size());
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    pixmap.argb[i] = image.rgba[i + 3];
    pixmap.argb[i + 1] = image.rgba[i];
    pixmap.argb[i + 2] = image.rgba[i + 1];
    pixmap.argb[i + 3] = image.rgba[i + 2];
  }
  return pixmap;
}

// Box filter: each target pixel averages the source pixels it covers. Colours
// are weighted by alpha, so that transparent pixels (whose colour is often
// black) do not darken the edges of the picture.
shell::RgbaImage scale_down(const shell::RgbaImage& image, int width, int height) {
  shell::RgbaImage scaled{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    int y0 = y * image.height / height;
    int y1 = std::max(y0 + 1, ((y + 1) * image.height + height - 1) / height);
    for (int x = 0; x < width; ++x) {
      int x0 = x * image.width / width;
      int x1 = std::max(x0 + 1, ((x + 1) * image.width + width - 1) / width);
      std::uint64_t red = 0, green = 0, blue = 0, alpha = 0, count = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint8_t* p = &image.rgba[(std::size_t(sy) * image.width + sx) * 4];
          red += std::uint64_t(p[0]) * p[3];
          green += std::uint64_t(p[1]) * p[3];
          blue += std::uint64_t(p[2]) * p[3];
          alpha += p[3];
          ++count;
        }
      }
      std::uint8_t* out = &scaled.rgba[(std::size_t(y) * width + x) * 4];
      if (alpha != 0) {
        out[0] = std::uint8_t((red + alpha / 2) / alpha);
        out[1] = std::uint8_t((green + alpha / 2) / alpha);
        out[2] = std::uint8_t((blue + alpha / 2) / alpha);
      }
      out[3] = std::uint8_t((alpha + count / 2) / count);
    }
  }
  return scaled;
}

}  // namespace

shell::Result<std::vector<ArgbPixmap>> icon_pixmaps(const shell::RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
    return std::unexpected(shell::Error{"tray icon: " + std::to_string(image.rgba.size()) +
                                        " bytes do not make a " + std::to_string(image.width) + "x" +
                                        std::to_string(image.height) + " RGBA image"});
  }
  std::vector<ArgbPixmap> pixmaps{to_argb(image)};
  int longer = std::max(image.width, image.height);
  for (int size : scaled_sizes) {
    if (size >= longer) continue;
    int width = std::max(1, (image.width * size + longer / 2) / longer);
    int height = std::max(1, (image.height * size + longer / 2) / longer);
    pixmaps.push_back(to_argb(scale_down(image, width, height)));
  }
  return pixmaps;
}

}  // namespace mirvo::gtk::tray
