// The remembered placement of the main window as one line of text, for
// example "x=120 y=80 width=1200 height=800 dpi=96 maximized=0".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo {

std::string format_saved_window(const shell::WindowPlacement& placement);

// Nothing unless every field is present once, well formed and in range; x and
// y come together or not at all. Fields of unknown names are skipped, so a
// later version may add some.
std::optional<shell::WindowPlacement> parse_saved_window(std::string_view text);

}  // namespace mirvo
