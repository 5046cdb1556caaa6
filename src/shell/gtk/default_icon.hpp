// The application icon, compiled into the executable like the Windows icon
// resource, so that a build tree and an installed copy show the same image.
// It is decoded at build time: the launch that decides whether it is the first
// copy asks for it before any image library is loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "shell/shell.hpp"

namespace mirvo::gtk {

// The pixels of icons/32x32.png, written by the build (embed_icon.cpp).
shell::IconBitmap embedded_icon();

// Decodes a PNG into BGRA rows; nothing when the bytes are not an image.
std::optional<shell::IconBitmap> decode_icon_png(std::span<const std::uint8_t> png);

}  // namespace mirvo::gtk
