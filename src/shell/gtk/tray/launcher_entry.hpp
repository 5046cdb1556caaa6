// The launcher count that docks and panels read: the
// com.canonical.Unity.LauncherEntry Update signal, addressed to the
// program's desktop file.
#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::gtk::tray {

inline constexpr const char* launcher_entry_path = "/ru/tovrel/mirvo/LauncherEntry";

// "application://<desktop_id>", as the docks match it against their launchers.
std::string launcher_uri(std::string_view desktop_id);

// Tells every listener the badge's count; a cleared badge hides the count.
void emit_launcher_count(GDBusConnection* connection, std::string_view desktop_id, const shell::UnreadBadge& badge);

}  // namespace mirvo::gtk::tray
