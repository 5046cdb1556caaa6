#include "app/window_placement.hpp"

#include <algorithm>
#include <cstdint>

namespace mirvo {
namespace {

using Area = std::int64_t;

Area area(const shell::PixelRect& rect) { return Area{rect.width} * rect.height; }

Area overlap(const shell::PixelRect& a, const shell::PixelRect& b) {
  const Area left = std::max<Area>(a.x, b.x);
  const Area right = std::min<Area>(Area{a.x} + a.width, Area{b.x} + b.width);
  const Area top = std::max<Area>(a.y, b.y);
  const Area bottom = std::min<Area>(Area{a.y} + a.height, Area{b.y} + b.height);
  return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

// Work areas do not overlap, so their shares of the rectangle add up.
bool mostly_on_monitors(const shell::PixelRect& rect, std::span<const shell::MonitorArea> monitors) {
  Area visible = 0;
  for (const auto& monitor : monitors) visible += overlap(rect, monitor.work_area);
  return visible * 2 > area(rect);
}

const shell::MonitorArea& holding_most_of(const shell::PixelRect& rect, std::span<const shell::MonitorArea> monitors) {
  return *std::ranges::max_element(monitors, {}, [&](const auto& monitor) { return overlap(rect, monitor.work_area); });
}

// The remembered length at the monitor's density, no longer than its work
// area allows and no shorter than the minimum.
int fitted(int length, int saved_dpi, int minimum, int available, int dpi) {
  const Area at_dpi = std::min<Area>((Area{length} * dpi + saved_dpi / 2) / saved_dpi, available);
  const Area least = (Area{minimum} * dpi + shell::base_dpi - 1) / shell::base_dpi;
  return static_cast<int>(std::max(at_dpi, least));
}

}  // namespace

std::optional<shell::WindowPlacement> restored_placement(const std::optional<shell::WindowPlacement>& saved,
                                                         std::span<const shell::MonitorArea> monitors,
                                                         shell::LogicalSize minimum) {
  if (!saved || monitors.empty() || saved->width <= 0 || saved->height <= 0 || saved->dpi <= 0) return std::nullopt;
  for (const auto& monitor : monitors)
    if (monitor.dpi <= 0) return std::nullopt;

  const shell::MonitorArea* target = &monitors.front();
  if (saved->position) {
    const shell::PixelRect rect{saved->position->x, saved->position->y, saved->width, saved->height};
    if (!mostly_on_monitors(rect, monitors)) return std::nullopt;
    target = &holding_most_of(rect, monitors);
  }
  const shell::PixelRect& work = target->work_area;
  shell::WindowPlacement placed{
      .position = saved->position,
      .width = fitted(saved->width, saved->dpi, minimum.width, work.width, target->dpi),
      .height = fitted(saved->height, saved->dpi, minimum.height, work.height, target->dpi),
      .dpi = target->dpi,
      .maximized = saved->maximized,
  };
  if (placed.position) {
    // A window that grew with the density keeps its place while it still
    // mostly shows; otherwise it moves into its monitor's work area.
    const shell::PixelRect rect{placed.position->x, placed.position->y, placed.width, placed.height};
    if (!mostly_on_monitors(rect, monitors)) {
      placed.position->x = std::clamp(placed.position->x, work.x, std::max(work.x, work.x + work.width - placed.width));
      placed.position->y = std::clamp(placed.position->y, work.y, std::max(work.y, work.y + work.height - placed.height));
    }
  }
  return placed;
}

}  // namespace mirvo
