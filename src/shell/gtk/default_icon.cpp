/*
 * Decodes PNG bytes with a gdk-pixbuf loader into a top-to-bottom bitmap with four bytes per pixel
 * in B, G, R, A order. Any failure along the way gives nothing.
 */
#include "shell/gtk/default_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {

std::optional<shell::IconBitmap> decode_icon_png(std::span<const std::uint8_t> png) {
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return std::nullopt;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
  // close() must run either way: it releases the loader's decoding state.
  if (!gdk_pixbuf_loader_close(loader.get(), nullptr) || !written) return std::nullopt;
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (decoded == nullptr) return std::nullopt;
  // Adding alpha ensures four 8-bit channels per pixel, which the x * 4 step below relies on.
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!pixbuf) return std::nullopt;

  const int width = gdk_pixbuf_get_width(pixbuf.get());
  const int height = gdk_pixbuf_get_height(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  shell::IconBitmap bitmap{.width = width, .height = height};
  bitmap.bgra.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Rows are reached through the rowstride because it can be wider than width * 4.
    const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guint8* p = row + x * 4;
      // RGBA becomes BGRA: a pixel of (10, 20, 30, 255) is stored as (30, 20, 10, 255).
      bitmap.bgra.insert(bitmap.bgra.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  return bitmap;
}

}  // namespace mirvo::gtk
