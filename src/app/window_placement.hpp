// Where the main window opens: the remembered placement while it still suits
// the connected monitors, or else the default centred window.
#pragma once

#include <optional>
#include <span>

#include "shell/shell.hpp"

namespace mirvo {

// The remembered placement made fit for today's monitors, or nothing when the
// default window should open: nothing was remembered, no monitor is known, or
// not even half of the remembered rectangle lies on the monitors' work areas.
// Its size follows a change of pixel density, stays within the work area of
// the monitor that holds most of it and never falls below `minimum` (logical
// pixels). A placement without a position is sized for the primary monitor.
std::optional<shell::WindowPlacement> restored_placement(const std::optional<shell::WindowPlacement>& saved,
                                                         std::span<const shell::MonitorArea> monitors,
                                                         shell::LogicalSize minimum);

}  // namespace mirvo
