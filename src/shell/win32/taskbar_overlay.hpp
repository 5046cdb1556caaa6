// The unread count on the main window's taskbar button: a small overlay icon
// (a red disc with the count) through ITaskbarList3, whose description is
// what screen readers announce.
#pragma once

#include <windows.h>

#include "shell/shell.hpp"
#include "shell/win32/handles.hpp"

namespace mirvo::win32 {

// The overlay picture: 16x16, a red disc with `label` in white (no text when empty).
UniqueHicon make_badge_icon(std::string_view label);

// Puts the badge on `window`'s taskbar button, or takes it off for a badge
// that is not shown. Fails when the taskbar cannot be reached or refuses.
[[nodiscard]] shell::Result<> set_taskbar_overlay(HWND window, const shell::UnreadBadge& badge);

}  // namespace mirvo::win32
