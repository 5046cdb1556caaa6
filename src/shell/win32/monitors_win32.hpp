// The connected monitors' work areas and pixel densities.
#pragma once

#include <vector>

#include "shell/shell.hpp"

namespace mirvo::win32 {

// Physical pixels, the primary monitor first.
std::vector<shell::MonitorArea> connected_monitors();

}  // namespace mirvo::win32
