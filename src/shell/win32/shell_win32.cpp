#include "shell/win32/shell_win32.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "shell/page_bridge.hpp"
#include "shell/win32/data_folder.hpp"
#include "shell/win32/missing_runtime_dialog.hpp"
#include "shell/win32/monitors_win32.hpp"
#include "shell/win32/standard_error.hpp"
#include "shell/win32/system_random.hpp"
#include "shell/win32/taskbar_overlay.hpp"
#include "shell/win32/text.hpp"
#include "shell/win32/theme.hpp"
#include "shell/win32/timer_win32.hpp"

namespace mirvo::win32 {
namespace {

std::string new_bridge_key() {
  std::array<std::uint8_t, shell::bridge::key_bytes> random{};
  fill_system_random(random);
  return shell::bridge::make_key(random);
}

}  // namespace

Win32Shell::Win32Shell(shell::AppContext context, shell::WindowEventHandler window_event_handler,
                       bool web_view_runtime_available, Facilities& facilities)
    : context_(std::move(context)),
      window_event_handler_(std::move(window_event_handler)),
      web_view_runtime_available_(web_view_runtime_available),
      facilities_(facilities),
      bridge_key_(new_bridge_key()) {}

// With the first window, so that a second copy, which only hands its launch
// over, never asks the system for network events.
void Win32Shell::watch_network() {
  if (network_watch_ || !context_.network_available) return;
  auto watch = NetworkWatch::start([this] { context_.network_available(*this); });
  // Without it, failed loads are still tried again on the program's timer.
  if (watch)
    network_watch_ = std::move(*watch);
  else
    write_standard_error("Mirvo: not following network changes: " + watch.error().message + "\n");
}

Win32Shell::~Win32Shell() { release(); }

void Win32Shell::release() {
  network_watch_.reset();
  tray_icons_.clear();
  // Closing a web view waits for its browser process with the message loop
  // running; whatever runs meanwhile (a timer of the program) must find the
  // list already empty, not a window half destroyed.
  auto closing = std::move(windows_);
  windows_.clear();
  closing.clear();
}

shell::Result<> Win32Shell::create_window(shell::WindowDescription description) {
  if (find_window(description.label)) {
    return std::unexpected(shell::Error{"a window labelled '" + description.label + "' already exists"});
  }
  auto data_folder = prepare_data_folder(facilities_.data_folder_rule);
  if (!data_folder) return std::unexpected(data_folder.error());
  if (!web_view_runtime_available_) {
    show_missing_runtime_dialog();
    return std::unexpected(shell::Error{"the WebView2 Runtime is not installed"});
  }

  auto window = MainWindow::create(context_.identifier + "-window", description, context_.default_window_icon,
                                   window_event_handler_);
  if (!window) return std::unexpected(window.error());

  WebViewHostOptions options;
  options.window = (*window)->handle();
  options.url = description.url.href();
  options.initialization_scripts = std::move(description.initialization_scripts);
  for (const std::string& script : facilities_.page_scripts) options.initialization_scripts.push_back(script);
  options.initialization_scripts.push_back(shell::bridge::page_script(bridge_key_, shell::bridge::Transport::webview2_message));
  options.bridge_key = bridge_key_;
  options.navigation_handler = std::move(description.navigation_handler);
  options.downloads = std::move(description.downloads);
  options.page_event_handler = std::move(description.page_event_handler);
  options.command_handler = [this](const shell::CommandRequest& request) {
    return context_.command_handler(*this, request);
  };
  options.assets = context_.assets;
  options.environment = context_.web_view_environment;
  options.data_folder = std::move(*data_folder);
  options.dark_theme = apps_use_dark_theme();
  options.window_label = description.label;
  options.title_handler = std::move(description.title_handler);
  options.key_handler = std::move(description.key_handler);
  options.notifications_allowed = context_.notifications_allowed;
  options.page_permissions = context_.page_permissions;
  options.notifications = this;
  options.background = description.background;
  options.page_colours_handler = std::move(description.page_colours_handler);

  // The window is listed at once, so that a launch or an exit request while
  // the runtime starts finds it; the host owns the handler, and the window the
  // host, so the handler never outlives either.
  MainWindow& created = **window;
  auto web_view = create_web_view_host(
      std::move(options), [this, &created, failed = std::move(description.web_view_failed)](shell::Result<> started) {
        web_view_started(created, std::move(started), failed);
      });
  if (!web_view) return std::unexpected(web_view.error());
  (*window)->attach(std::move(*web_view));
  watch_network();
  // The taskbar forgets the overlay when it makes the button anew: the
  // window's first showing after a start in the tray, or an Explorer restart.
  (*window)->on_taskbar_button_created([this](HWND handle) {
    if (badge_) (void)set_taskbar_overlay(handle, *badge_);
  });
  (*window)->on_session_ending([this] {
    if (context_.session_ending) context_.session_ending(*this);
  });
  windows_.push_back(std::move(*window));
  return {};
}

void Win32Shell::web_view_started(MainWindow& window, shell::Result<> started,
                                  const std::function<void(const shell::Error&)>& failed) {
  if (started)
    window.web_view_started();
  else
    window.web_view_failed();
  if (exit_when_created_ && !creating_web_view()) {
    PostQuitMessage(*exit_when_created_);
  } else if (!started && failed) {
    failed(started.error());
  }
}

bool Win32Shell::creating_web_view() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const auto& window) { return window->alive() && window->creating_web_view(); });
}

shell::Window* Win32Shell::find_window(std::string_view label) {
  for (const auto& window : windows_) {
    if (window->alive() && window->label() == label) return window.get();
  }
  return nullptr;
}

shell::Result<std::shared_ptr<shell::MenuItem>> Win32Shell::create_menu_item(const shell::MenuItemSpec& spec) {
  return std::make_shared<Win32MenuItem>(spec, next_command_++);
}

shell::Result<std::shared_ptr<shell::Menu>> Win32Shell::create_menu(std::vector<std::shared_ptr<shell::MenuItem>> items) {
  std::vector<std::shared_ptr<Win32MenuItem>> own_items;
  for (auto& item : items) {
    auto own = std::dynamic_pointer_cast<Win32MenuItem>(item);
    if (!own) return std::unexpected(shell::Error{"a menu item of another shell"});
    own_items.push_back(std::move(own));
  }
  auto menu = Win32Menu::create(std::move(own_items));
  if (!menu) return std::unexpected(menu.error());
  return std::shared_ptr<shell::Menu>(std::move(*menu));
}

shell::Result<> Win32Shell::create_tray_icon(shell::TrayIconDescription description) {
  auto menu = std::dynamic_pointer_cast<Win32Menu>(description.menu);
  if (description.menu && !menu) return std::unexpected(shell::Error{"a menu of another shell"});
  auto tray = TrayIcon::create(*this, context_.identifier, static_cast<UINT>(tray_icons_.size() + 1),
                               std::move(description), std::move(menu));
  if (!tray) return std::unexpected(tray.error());
  if (badge_) (*tray)->set_tooltip(badge_->description);
  tray_icons_.push_back(std::move(*tray));
  return {};
}

shell::Result<> Win32Shell::show_unread_badge(const shell::UnreadBadge& badge) {
  badge_ = badge;
  for (auto& tray : tray_icons_) tray->set_tooltip(badge.description);
  // A hidden window has no taskbar button to wear the overlay; the tooltip
  // still carries the count, so a refusal here is not an error.
  for (auto& window : windows_) (void)set_taskbar_overlay(window->handle(), badge);
  return {};
}

// An icon the notification area refused is added again when Explorer
// (re)starts ("TaskbarCreated"): a window hidden meanwhile has its way back.
bool Win32Shell::tray_icon_placed() const { return !tray_icons_.empty(); }

std::optional<std::uint64_t> Win32Shell::show_notification(const PageNotification& notification,
                                                           NotificationReports reports) {
  if (tray_icons_.empty()) return std::nullopt;
  const std::uint64_t id = next_notification_++;
  auto ended = [this, reports = std::move(reports)](TrayIcon::BalloonEnd end) {
    if (end == TrayIcon::BalloonEnd::closed) {
      if (reports.closed) reports.closed();
      return;
    }
    // The window first, so that the page's click handler finds it on screen.
    if (context_.notification_clicked) context_.notification_clicked(*this);
    if (reports.clicked) reports.clicked();
  };
  if (!tray_icons_.front()->show_balloon(id, notification.title, notification.body,
                                          notification.silent ? TrayIcon::BalloonSound::none
                                                              : TrayIcon::BalloonSound::play,
                                          std::move(ended)))
    return std::nullopt;
  return id;
}

void Win32Shell::withdraw_notification(std::uint64_t id) {
  if (!tray_icons_.empty()) tray_icons_.front()->withdraw_balloon(id);
}

const std::optional<shell::RgbaImage>& Win32Shell::default_window_icon() const { return context_.default_window_icon; }

// Installed by the program during start-up, before any window exists.
shell::StartWithSystem& Win32Shell::start_with_system() { return *facilities_.start_with_system; }

std::unique_ptr<shell::Timer> Win32Shell::create_timer() { return std::make_unique<Win32Timer>(); }

void Win32Shell::fill_random(std::span<std::uint8_t> bytes) { fill_system_random(bytes); }

shell::UrlOpener& Win32Shell::url_opener() { return *facilities_.url_opener; }

shell::SettingsStore& Win32Shell::settings() { return *facilities_.settings; }

std::vector<shell::MonitorArea> Win32Shell::monitors() { return connected_monitors(); }

void Win32Shell::exit(int code) {
  if (creating_web_view()) {
    exit_when_created_ = code;
    return;
  }
  PostQuitMessage(code);
}

}  // namespace mirvo::win32
