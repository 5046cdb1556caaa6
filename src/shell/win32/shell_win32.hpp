// The running application on Windows: windows, menus and tray icons, all on
// the thread that runs the message loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/shell.hpp"
#include "shell/win32/data_folder.hpp"
#include "shell/win32/main_window.hpp"
#include "shell/win32/menu_win32.hpp"
#include "shell/win32/network_watch_win32.hpp"
#include "shell/win32/page_notifications.hpp"
#include "shell/win32/tray_icon.hpp"

namespace mirvo::win32 {

// What the platform's facilities add to the shell. Owned by the platform.
struct Facilities {
  DataFolderRule data_folder_rule;
  std::unique_ptr<shell::StartWithSystem> start_with_system;
  std::unique_ptr<shell::UrlOpener> url_opener;
  std::unique_ptr<shell::SettingsStore> settings;
  // Installed in every document of every web view, after the window's own scripts.
  std::vector<std::string> page_scripts;
};

class Win32Shell final : public shell::Shell, public NotificationPresenter {
 public:
  Win32Shell(shell::AppContext context, shell::WindowEventHandler window_event_handler,
             bool web_view_runtime_available, Facilities& facilities);
  ~Win32Shell() override;

  [[nodiscard]] shell::Result<> create_window(shell::WindowDescription description) override;
  shell::Window* find_window(std::string_view label) override;
  [[nodiscard]] shell::Result<std::shared_ptr<shell::MenuItem>> create_menu_item(const shell::MenuItemSpec& spec) override;
  [[nodiscard]] shell::Result<std::shared_ptr<shell::Menu>> create_menu(std::vector<std::shared_ptr<shell::MenuItem>> items) override;
  [[nodiscard]] shell::Result<> create_tray_icon(shell::TrayIconDescription description) override;
  [[nodiscard]] shell::Result<> show_unread_badge(const shell::UnreadBadge& badge) override;
  bool tray_icon_placed() const override;
  const std::optional<shell::RgbaImage>& default_window_icon() const override;
  shell::StartWithSystem& start_with_system() override;
  shell::UrlOpener& url_opener() override;
  shell::SettingsStore& settings() override;
  std::vector<shell::MonitorArea> monitors() override;
  std::unique_ptr<shell::Timer> create_timer() override;
  void fill_random(std::span<std::uint8_t> bytes) override;
  void exit(int code) override;

  // The page's notifications, as balloons of the first tray icon.
  std::optional<std::uint64_t> show_notification(const PageNotification& notification,
                                                 NotificationReports reports) override;
  void withdraw_notification(std::uint64_t id) override;

  // Exit-time clean-up: tray icons leave the notification area, windows close.
  void release();

 private:
  void watch_network();
  // The end of a window's web view creation, well or not.
  void web_view_started(MainWindow& window, shell::Result<> started,
                        const std::function<void(const shell::Error&)>& failed);
  bool creating_web_view() const;

  shell::AppContext context_;
  shell::WindowEventHandler window_event_handler_;
  bool web_view_runtime_available_;
  Facilities& facilities_;
  std::string bridge_key_;
  UINT next_command_ = 1;
  std::vector<std::unique_ptr<MainWindow>> windows_;
  std::vector<std::unique_ptr<TrayIcon>> tray_icons_;
  std::optional<shell::UnreadBadge> badge_;
  std::unique_ptr<NetworkWatch> network_watch_;
  std::uint64_t next_notification_ = 1;
  // An exit requested while a web view was still being created: carried out
  // when that creation has ended, so that no runtime call is left half way.
  std::optional<int> exit_when_created_;
};

}  // namespace mirvo::win32
