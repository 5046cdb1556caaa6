// The application handle that the launcher hands out before the shell module
// is loaded: the program takes it before the single-instance decision, and a
// second launch never gets further. Once the module's shell exists, every
// call goes to it.
#pragma once

#include "shell/shell.hpp"

namespace mirvo::gtk {

class DeferredShell final : public shell::Shell {
 public:
  void attach(shell::Shell& loaded) { loaded_ = &loaded; }

  shell::Result<> create_window(shell::WindowDescription description) override;
  shell::Window* find_window(std::string_view label) override;
  shell::Result<std::shared_ptr<shell::MenuItem>> create_menu_item(const shell::MenuItemSpec& spec) override;
  shell::Result<std::shared_ptr<shell::Menu>> create_menu(std::vector<std::shared_ptr<shell::MenuItem>> items) override;
  shell::Result<> create_tray_icon(shell::TrayIconDescription description) override;
  shell::Result<> show_unread_badge(const shell::UnreadBadge& badge) override;
  bool tray_icon_placed() const override;
  const std::optional<shell::RgbaImage>& default_window_icon() const override;
  shell::StartWithSystem& start_with_system() override;
  shell::UrlOpener& url_opener() override;
  shell::SettingsStore& settings() override;
  std::vector<shell::MonitorArea> monitors() override;
  std::unique_ptr<shell::Timer> create_timer() override;
  void fill_random(std::span<std::uint8_t> bytes) override;
  void exit(int code) override;

 private:
  // The program asks nothing of the shell before the event loop runs, and the
  // module is loaded before it does; a call earlier is a fault of the program.
  shell::Shell& loaded() const;

  shell::Shell* loaded_ = nullptr;
};

}  // namespace mirvo::gtk
