// The application icon, compiled into the executable like the Windows icon
// resource, so that a build tree and an installed copy show the same image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "shell/shell.hpp"

namespace mirvo::gtk {

// The PNG bytes embedded at build time (icons/32x32.png).
std::span<const std::uint8_t> embedded_icon_png();

// Decodes a PNG into BGRA rows; nothing when the bytes are not an image.
std::optional<shell::IconBitmap> decode_icon_png(std::span<const std::uint8_t> png);

}  // namespace mirvo::gtk
