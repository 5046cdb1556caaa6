// The Windows app mode (light or dark) that the window and its web view follow.
#pragma once

namespace mirvo::win32 {

// True when "AppsUseLightTheme" is 0; light when the value is absent.
bool apps_use_dark_theme();

}  // namespace mirvo::win32
