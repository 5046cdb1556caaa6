// Closing the main window hides it; every way back goes through show_main_window.
#pragma once

#include "shell/shell.hpp"

namespace mirvo {

class PlacementSaver;

inline constexpr char main_window_label[] = "main";

// Restores, shows and focuses the window `main`; does nothing without one.
void show_main_window(shell::Shell& shell);

// The application-wide window event handler. Hiding the main window also
// saves where it stood; moving or sizing it saves that with `placement`.
void handle_window_event(shell::Shell& shell, shell::Window& window, shell::WindowEvent& event,
                         PlacementSaver& placement);

}  // namespace mirvo
