// The tray icon and its three-item menu.
#pragma once

#include <memory>
#include <string>

#include "shell/shell.hpp"

namespace mirvo {

struct Program;

inline constexpr char tray_id[] = "mirvo";
inline constexpr char open_item_id[] = "open";
inline constexpr char autostart_item_id[] = "autostart";
inline constexpr char quit_item_id[] = "quit";

// The check item's text names when the program starts, as the backend's entry runs.
std::string autostart_item_text(shell::StartOccasion occasion);

// Reads the start-with-system state, builds the menu and adds the tray icon.
// Its handlers hold `program`.
shell::Result<> create_tray(shell::Shell& shell, std::shared_ptr<Program> program);

// A release of the left button shows the main window; everything else is ignored.
void handle_tray_event(Program& program, shell::Shell& shell, const shell::TrayEvent& event);

void handle_menu_event(Program& program, shell::Shell& shell, const shell::MenuEvent& event,
                       shell::MenuItem& autostart_item);

// The quit item's action, also the quit key's: keeps where the window stands
// and ends the program with status 0.
void quit_program(shell::Shell& shell);

// The desktop took the tray icon in (`placed`) or has no place for it.
void handle_tray_placement(Program& program, shell::Shell& shell, bool placed);

}  // namespace mirvo
