// The application handle on GTK: owns the main window, the web environment,
// the tray and its menu, and answers the program's requests.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/color_scheme.hpp"
#include "shell/gtk/desktop_notifications.hpp"
#include "shell/gtk/key_file_settings.hpp"
#include "shell/gtk/main_window.hpp"
#include "shell/gtk/network_watch.hpp"
#include "shell/gtk/test_trust.hpp"
#include "shell/gtk/tray_menu.hpp"
#include "shell/gtk/url_opener.hpp"
#include "shell/gtk/web_environment.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

struct ShellFacilities {
  std::unique_ptr<shell::StartWithSystem> start_with_system;
  std::string url_opener_script;
  std::string bridge_key;
  std::optional<TrustedCertificate> trusted_certificate;
};

class GtkShell final : public shell::Shell {
 public:
  // `web_data_folder` is where the web engine keeps the user's browsing data.
  GtkShell(shell::AppContext context, shell::WindowEventHandler window_events, std::string web_data_folder);
  ~GtkShell() override;

  [[nodiscard]] shell::Result<> create_window(shell::WindowDescription description) override;
  shell::Window* find_window(std::string_view label) override;
  [[nodiscard]] shell::Result<std::shared_ptr<shell::MenuItem>> create_menu_item(const shell::MenuItemSpec& spec) override;
  [[nodiscard]] shell::Result<std::shared_ptr<shell::Menu>> create_menu(std::vector<std::shared_ptr<shell::MenuItem>> items) override;
  [[nodiscard]] shell::Result<> create_tray_icon(shell::TrayIconDescription description) override;
  [[nodiscard]] shell::Result<> show_unread_badge(const shell::UnreadBadge& badge) override;
  bool tray_icon_placed() const override { return tray_placed_; }
  const std::optional<shell::RgbaImage>& default_window_icon() const override { return context_.default_window_icon; }
  shell::StartWithSystem& start_with_system() override;
  shell::UrlOpener& url_opener() override { return opener_; }
  shell::SettingsStore& settings() override;
  std::vector<shell::MonitorArea> monitors() override;
  std::unique_ptr<shell::Timer> create_timer() override;
  void fill_random(std::span<std::uint8_t> bytes) override;
  void exit(int code) override;

  ShellFacilities& facilities() { return facilities_; }
  // The activation token of the launch that is about to show a window.
  void set_activation_token(std::string token);
  // Set by exit(); read by the event loop once it has stopped.
  std::optional<int> exit_code() const { return exit_code_; }
  void mark_loop_running(bool running) { loop_running_ = running; }
  // Tears down the tray, the windows and the engine before the process ends.
  void release();
  // The system ends the program: the program saves what it keeps.
  void session_ending();
  // Waits until every setting written so far is on disk.
  void flush_settings() { settings_.reset(); }

 private:
  // A click on one of the page's desktop notifications: handed to the
  // program's notification_clicked, which decides what it does.
  void notification_clicked();
  // Made when first needed: it joins the session bus.
  DesktopNotifications& notifications();

  shell::AppContext context_;
  shell::WindowEventHandler window_events_;
  std::string web_data_folder_;
  ShellFacilities facilities_;
  GioUrlOpener opener_;
  std::unique_ptr<KeyFileSettings> settings_;
  std::unique_ptr<ColorSchemeFollower> color_scheme_;
  std::unique_ptr<WebEnvironment> environment_;
  std::unique_ptr<NetworkWatch> network_;
  std::unique_ptr<DesktopNotifications> notifications_;
  std::map<std::string, std::unique_ptr<GtkMainWindow>, std::less<>> windows_;
  std::shared_ptr<TrayMenu> tray_menu_;
  std::unique_ptr<StatusNotifierTray> tray_;
  shell::TrayIconDescription tray_description_;
  shell::UnreadBadge badge_;
  std::optional<int> exit_code_;
  bool loop_running_ = false;
  // A StatusNotifierWatcher holds the tray icon.
  bool tray_placed_ = false;
};

}  // namespace mirvo::gtk
