/*
 * Draws a count badge onto a tray pixmap. It converts the straight ARGB bytes into a premultiplied
 * Cairo surface, paints a white-ringed red rounded box with centred white text in the lower right
 * corner, and reads the result back into a new pixmap of the same size. The vector overload does
 * this for each pixmap in turn.
 */
#include "shell/gtk/tray/badge_icon.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace mirvo::gtk::tray {
namespace {

// Cairo keeps premultiplied ARGB in native 32-bit words; the pixmap has
// straight A, R, G, B bytes.
std::uint32_t premultiplied(const std::uint8_t* argb) {
  // Rounded to nearest: with a=128, c=255 scales to (255*128+127)/255 = 128.
  const std::uint32_t a = argb[0];
  const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | scale(argb[1]) << 16 | scale(argb[2]) << 8 | scale(argb[3]);
}

void straight(std::uint32_t word, std::uint8_t* argb) {
  const std::uint32_t a = word >> 24;
  // The inverse, with rounding and clamped to 255, and a fully transparent pixel gives zero
  // colour: a=128, c=128 gives (32640+64)/128 = 255.
  const auto unscale = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
  argb[0] = std::uint8_t(a);
  argb[1] = std::uint8_t(unscale(word >> 16 & 0xFF));
  argb[2] = std::uint8_t(unscale(word >> 8 & 0xFF));
  argb[3] = std::uint8_t(unscale(word & 0xFF));
}

void rounded_box(cairo_t* cr, double x, double y, double width, double height) {
  // The radius is half the height, so the path is two half circles joined by straight edges, and a
  // circle when width equals height.
  const double r = height / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - r, y + r, r, -M_PI / 2, M_PI / 2);
  cairo_arc(cr, x + r, y + r, r, M_PI / 2, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void draw_badge(cairo_t* cr, int width, int height, std::string_view label) {
  const int size = std::min(width, height);
  // Large enough to read at panel sizes, small enough to leave the icon recognisable.
  const double diameter = std::max(8.0, size * 0.62);
  const std::string text(label);

  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // The font shrinks as the label grows: 0.78, 0.66 or 0.52 of the diameter for one, two or more
  // characters.
  const double font_size = diameter * (text.size() <= 1 ? 0.78 : text.size() == 2 ? 0.66 : 0.52);
  cairo_set_font_size(cr, font_size);
  cairo_text_extents_t extents{};
  if (!text.empty()) cairo_text_extents(cr, text.c_str(), &extents);
  // The box is at least a disc, is widened to fit the text with a margin, and is never wider than
  // the icon; at 22 pixels the diameter is 13.64.
  const double box_width = std::min<double>(width, std::max(diameter, extents.width + diameter * 0.45));
  const double x = width - box_width, y = height - diameter;

  // A thin light ring keeps the badge apart from a dark or red icon.
  rounded_box(cr, x, y, box_width, diameter);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  // The red box is inset by this ring width, at least one pixel, so the white fill shows around
  // it.
  const double ring = std::max(1.0, size / 32.0);
  rounded_box(cr, x + ring, y + ring, box_width - 2 * ring, diameter - 2 * ring);
  cairo_set_source_rgb(cr, 0.86, 0.11, 0.15);
  cairo_fill(cr);
  if (text.empty()) return;
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The bearings are subtracted so that the ink box of the text is centred, not its origin.
  cairo_move_to(cr, x + (box_width - extents.width) / 2 - extents.x_bearing,
                y + (diameter - extents.height) / 2 - extents.y_bearing);
  cairo_show_text(cr, text.c_str());
}

}  // namespace

ArgbPixmap with_badge(const ArgbPixmap& pixmap, std::string_view label) {
  const int width = pixmap.width, height = pixmap.height;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo needs a flush before its pixels are written directly and a mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Rows are addressed by stride, which may be larger than width times four.
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < width; ++x) row[x] = premultiplied(&pixmap.argb[(std::size_t(y) * width + x) * 4]);
  }
  cairo_surface_mark_dirty(surface);

  cairo_t* cr = cairo_create(surface);
  draw_badge(cr, width, height, label);
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  ArgbPixmap badged{width, height, std::vector<std::uint8_t>(pixmap.argb.size())};
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < width; ++x) straight(row[x], &badged.argb[(std::size_t(y) * width + x) * 4]);
  }
  cairo_surface_destroy(surface);
  return badged;
}

std::vector<ArgbPixmap> with_badge(const std::vector<ArgbPixmap>& pixmaps, std::string_view label) {
  std::vector<ArgbPixmap> badged;
  for (const ArgbPixmap& pixmap : pixmaps) badged.push_back(with_badge(pixmap, label));
  return badged;
}

}  // namespace mirvo::gtk::tray
