/*
 * Implements the Shell interface by forwarding every call to the shell held in loaded_. Each
 * method goes through loaded(), so any call made while loaded_ is empty ends the process through
 * fail_fast with the same message, rather than dereferencing null. Arguments are passed straight
 * through, with descriptions and item lists moved on, and results are returned unchanged,
 * including references into the loaded shell's own objects.
 */
#include "shell/gtk/deferred_shell.hpp"

#include "shell/gtk/process.hpp"

namespace mirvo::gtk {

shell::Shell& DeferredShell::loaded() const {
  if (!loaded_) fail_fast("Mirvo: the shell was used before the GTK shell module was loaded");
  return *loaded_;
}

shell::Result<> DeferredShell::create_window(shell::WindowDescription description) {
  return loaded().create_window(std::move(description));
}

shell::Window* DeferredShell::find_window(std::string_view label) { return loaded().find_window(label); }

shell::Result<std::shared_ptr<shell::MenuItem>> DeferredShell::create_menu_item(const shell::MenuItemSpec& spec) {
  return loaded().create_menu_item(spec);
}

shell::Result<std::shared_ptr<shell::Menu>> DeferredShell::create_menu(
    std::vector<std::shared_ptr<shell::MenuItem>> items) {
  return loaded().create_menu(std::move(items));
}

shell::Result<> DeferredShell::create_tray_icon(shell::TrayIconDescription description) {
  return loaded().create_tray_icon(std::move(description));
}

shell::Result<> DeferredShell::show_unread_badge(const shell::UnreadBadge& badge) {
  return loaded().show_unread_badge(badge);
}

bool DeferredShell::tray_icon_placed() const { return loaded().tray_icon_placed(); }

// The reference returned points into the loaded shell, so it stays valid only as long as that
// shell lives.
const std::optional<shell::RgbaImage>& DeferredShell::default_window_icon() const {
  return loaded().default_window_icon();
}

shell::StartWithSystem& DeferredShell::start_with_system() { return loaded().start_with_system(); }

shell::UrlOpener& DeferredShell::url_opener() { return loaded().url_opener(); }

shell::SettingsStore& DeferredShell::settings() { return loaded().settings(); }

std::vector<shell::MonitorArea> DeferredShell::monitors() { return loaded().monitors(); }

std::unique_ptr<shell::Timer> DeferredShell::create_timer() { return loaded().create_timer(); }

void DeferredShell::fill_random(std::span<std::uint8_t> bytes) { loaded().fill_random(bytes); }

void DeferredShell::exit(int code) { loaded().exit(code); }

}  // namespace mirvo::gtk
