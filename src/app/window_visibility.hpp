// Closing the main window hides it; every way back goes through show_main_window.
#pragma once

#include "shell/shell.hpp"

namespace mirvo {

struct Program;

inline constexpr char main_window_label[] = "main";

// Restores, shows and focuses the window `main`; does nothing without one.
void show_main_window(Program& program, shell::Shell& shell);

// The application-wide window event handler. A close request hides the
// window while the tray icon is there to bring it back, and minimizes it
// otherwise; hiding the main window also saves where it stood, and moving or
// sizing it saves that once it stands still.
void handle_window_event(Program& program, shell::Shell& shell, shell::Window& window, shell::WindowEvent& event);

// Without a tray, a hidden main window could only come back through a second
// launch: it goes to the taskbar (or dock) minimized instead.
void bring_back_without_tray(Program& program, shell::Shell& shell);

}  // namespace mirvo
