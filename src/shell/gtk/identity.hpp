// Names by which the desktop knows this application: the autostart entry,
// the icon theme name, the desktop file and the runtime folder all use it.
#pragma once

namespace mirvo::gtk {

inline constexpr char application_id[] = "ru.tovrel.mirvo";

}  // namespace mirvo::gtk
