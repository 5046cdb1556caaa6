// Start at log-on through an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::gtk {

enum class Quoting { when_needed, always };

// One argument of an Exec line, quoted where the Desktop Entry rules need it
// (or always), with its percent signs doubled.
std::string quote_exec_argument(std::string_view argument, Quoting quoting = Quoting::when_needed);

// The whole Exec value for an executable and its arguments.
std::string exec_line(const shell::StartupEntry& entry);

// `autostart_folder` is where the entry lives, usually g_get_user_config_dir()/autostart.
std::unique_ptr<shell::StartWithSystem> make_autostart_entry(std::string autostart_folder,
                                                             std::string identifier,
                                                             shell::StartupEntry entry);

}  // namespace mirvo::gtk
