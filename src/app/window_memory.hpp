// The main window opens where the user left it: its placement is saved when
// it hides and when the program quits, and read back at the next start.
#pragma once

#include <optional>

#include "shell/shell.hpp"

namespace mirvo {

// The name of the setting that holds the main window's placement.
inline constexpr char main_window_setting[] = "MainWindow";

// Saves where `window` stands; does nothing when the platform cannot say.
void remember_window(shell::SettingsStore& settings, const shell::Window& window);

// Saves where the window `main` stands; does nothing without one.
void remember_main_window(shell::Shell& shell);

// The placement the main window opens with, or nothing for the default
// centred window. A missing, unreadable or corrupt setting counts as none.
std::optional<shell::WindowPlacement> remembered_main_window(shell::Shell& shell, shell::LogicalSize minimum);

}  // namespace mirvo
