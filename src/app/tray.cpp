/*
 * Builds the tray icon with its three-item menu and handles its events. A left click released on
 * the icon, or the open item, shows the main window. The autostart item switches start at log-on
 * and shows the state it reads back, and the quit item saves the window's placement and exits with
 * status 0. Every handler holds the shared Program, and the menu handler also holds the check item
 * it updates. When the tray icon cannot be placed, the window is brought back without it.
 */
#include "app/tray.hpp"

#include "app/identity.hpp"
#include "app/program.hpp"
#include "app/window_memory.hpp"
#include "app/window_visibility.hpp"

namespace mirvo {
namespace {

bool read_enabled(shell::StartWithSystem& start_with_system) {
  // A state that cannot be read counts as off, both for the first check mark and for the direction
  // of a switch.
  return start_with_system.is_enabled().value_or(false);
}

}  // namespace

std::string autostart_item_text(shell::StartOccasion occasion) {
  // The text after the switch covers session_log_in and any value outside the enum's cases.
  switch (occasion) {
    case shell::StartOccasion::windows_start:
      return "Запускать вместе с Windows";
    case shell::StartOccasion::session_log_in:
      break;
  }
  return "Запускать при входе в систему";
}

shell::Result<> create_tray(shell::Shell& shell, std::shared_ptr<Program> program) {
  auto& start_with_system = shell.start_with_system();
  // Read once for the first check mark; later marks are set by handle_menu_event.
  const bool enabled = read_enabled(start_with_system);

  auto open = shell.create_menu_item({.id = open_item_id, .text = "Открыть Mirvo"});
  if (!open) return std::unexpected(open.error());
  auto autostart =
      shell.create_menu_item({.id = autostart_item_id, .text = autostart_item_text(start_with_system.occasion()), .checked = enabled});
  if (!autostart) return std::unexpected(autostart.error());
  auto quit = shell.create_menu_item({.id = quit_item_id, .text = "Выход"});
  if (!quit) return std::unexpected(quit.error());

  auto menu = shell.create_menu({*open, *autostart, *quit});
  if (!menu) return std::unexpected(menu.error());

  // The menu opens on a right click only; a left click goes to handle_tray_event.
  shell::TrayIconDescription tray{
      .id = tray_id,
      .tooltip = identity::product_name,
      .icon = shell.default_window_icon(),
      .menu = *menu,
      .menu_on_left_click = false,
      .menu_on_right_click = true,
      // The handler shares the check item with the menu to update its mark.
      .on_menu_event =
          [program, item = *autostart](shell::Shell& s, const shell::MenuEvent& event) {
            handle_menu_event(*program, s, event, *item);
          },
      .on_tray_event =
          [program](shell::Shell& s, const shell::TrayEvent& event) { handle_tray_event(*program, s, event); },
      .on_placement = [program](shell::Shell& s, bool placed) { handle_tray_placement(*program, s, placed); },
  };
  return shell.create_tray_icon(std::move(tray));
}

void handle_tray_event(Program& program, shell::Shell& shell, const shell::TrayEvent& event) {
  // Only the release of the left button shows the window; the press and other buttons do nothing.
  if (event.kind == shell::TrayEventKind::click && event.button == shell::MouseButton::left &&
      event.state == shell::ButtonState::up) {
    show_main_window(program, shell);
  }
}

void handle_menu_event(Program& program, shell::Shell& shell, const shell::MenuEvent& event,
                       shell::MenuItem& autostart_item) {
  if (event.id == open_item_id) {
    show_main_window(program, shell);
  } else if (event.id == autostart_item_id) {
    auto& start_with_system = shell.start_with_system();
    // A switch that fails shows in the check mark, which is read back below.
    if (read_enabled(start_with_system)) {
      (void)start_with_system.disable();
    } else {
      (void)start_with_system.enable();
    }
    // The mark shows the state read back, not the one the click asked for; a
    // mark that cannot be set keeps the old one until the next click.
    (void)autostart_item.set_checked(read_enabled(start_with_system));
  } else if (event.id == quit_item_id) {
    // Quitting from the menu and the installer's exit request both save the placement before they
    // end the program.
    quit_program(shell);
  }
}

void quit_program(shell::Shell& shell) {
  // The placement is saved before exit so that the next start reopens the window where it stood.
  remember_main_window(shell);
  shell.exit(0);
}

void handle_tray_placement(Program& program, shell::Shell& shell, bool placed) {
  // Only a lost placement acts; a placed icon needs nothing.
  if (!placed) bring_back_without_tray(program, shell);
}

}  // namespace mirvo
