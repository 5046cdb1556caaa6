// The tray icon with a count on it: a red disc (or pill, for longer labels)
// in the lower right corner, with the label in white.
#pragma once

#include <string_view>
#include <vector>

#include "shell/gtk/tray/icon_pixmap.hpp"

namespace mirvo::gtk::tray {

// A copy of `pixmap` with the badge drawn over it; an empty label draws the
// disc alone.
ArgbPixmap with_badge(const ArgbPixmap& pixmap, std::string_view label);

std::vector<ArgbPixmap> with_badge(const std::vector<ArgbPixmap>& pixmaps, std::string_view label);

}  // namespace mirvo::gtk::tray
