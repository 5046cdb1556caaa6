// The executable's icon as the program reads it, and icons made from images.
#pragma once

#include <windows.h>

#include <optional>

#include "shell/shell.hpp"
#include "shell/win32/handles.hpp"

namespace mirvo::win32 {

inline constexpr int application_icon_id = 32512;

// Icon group 32512 at the system's large-icon size, as 32-bit top-down BGRA
// and its AND mask. Nothing when it is missing, monochrome or unreadable.
std::optional<shell::IconBitmap> load_application_icon();

// An icon with the image's own alpha.
UniqueHicon make_icon(const shell::RgbaImage& image);

}  // namespace mirvo::win32
