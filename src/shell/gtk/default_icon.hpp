// The application icon from the installed PNG set.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace mirvo::gtk {

// Folders to look in for "<n>x<n>.png", in order of preference.
std::vector<std::string> icon_search_folders(const std::string& executable_path);

// Loads the smallest PNG of at least `wanted` pixels (or the largest one when
// all are smaller), scaled to `wanted`, as BGRA rows.
std::optional<shell::IconBitmap> load_icon_bitmap(const std::vector<std::string>& folders, int wanted);

}  // namespace mirvo::gtk
