// The default window icon: the executable's icon as the platform reads it,
// converted to RGBA.
#pragma once

#include <optional>

#include "shell/shell.hpp"

namespace mirvo {

// Nothing for a monochrome icon (no colour image) or an inconsistent bitmap.
// A colour image without any alpha takes its alpha from the mask (0 = opaque).
std::optional<shell::RgbaImage> icon_to_rgba(const shell::IconBitmap& icon);

}  // namespace mirvo
