// The main window opens where the user left it: its placement is saved
// shortly after each move or resize, when it hides and on every way the
// program ends, and read back at the next start.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "shell/shell.hpp"

namespace mirvo {

// The name of the setting that holds the main window's placement.
inline constexpr char main_window_setting[] = "MainWindow";

// Saves where `window` stands; does nothing when the platform cannot say.
void remember_window(shell::SettingsStore& settings, const shell::Window& window);

// Saves where the window `main` stands; does nothing without one.
void remember_main_window(shell::Shell& shell);

// Saves the main window's placement once it has stood still for
// `settle_time` after its last move or resize: a drag is many moves, and an
// end the program never hears of (a kill, a crash, power) still finds the
// window where the user left it.
class PlacementSaver {
 public:
  static constexpr std::chrono::milliseconds settle_time{1000};
  void window_changed(shell::Shell& shell, const shell::Window& window);

 private:
  std::unique_ptr<shell::Timer> timer_;
};

// The placement the main window opens with, or nothing for the default
// centred window. A missing, unreadable or corrupt setting counts as none.
std::optional<shell::WindowPlacement> remembered_main_window(shell::Shell& shell, shell::LogicalSize minimum);

}  // namespace mirvo
