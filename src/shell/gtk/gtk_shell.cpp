/*
 * Gives the GTK backend its windows, tray icon, menus, settings, monitors, notifications and exit.
 * Windows are kept by label; the first call to create_window also builds the web environment, the
 * download reporting, the color scheme follower and the network watch, and later windows share
 * them. The tray's description, menu and badge are kept here, so a badge set before the tray
 * exists is shown once the tray is made. release takes these down in a set order that ends with
 * the settings. exit keeps its code and quits gtk_main only while the loop runs.
 */
#include "shell/gtk/gtk_shell.hpp"

#include <gtk/gtk.h>

#include "shell/gtk/system_random.hpp"
#include "shell/gtk/timer.hpp"
#include "shell/page_bridge.hpp"

namespace mirvo::gtk {
namespace {

// The origin of an address ("https://host:port"), for the notification grant.
std::string origin_of(const url::Url& address) {
  return address.scheme + "://" + address.host_and_port();
}

}  // namespace

GtkShell::GtkShell(shell::AppContext context, shell::WindowEventHandler window_events, std::string web_data_folder)
    : context_(std::move(context)),
      window_events_(std::move(window_events)),
      web_data_folder_(std::move(web_data_folder)) {}

GtkShell::~GtkShell() { release(); }

void GtkShell::release() {
  // Menu items are detached before the tray is reset, so none keeps a pointer to the destroyed
  // tray.
  if (tray_menu_)
    for (auto& item : tray_menu_->items()) item->attach(nullptr);
  tray_.reset();
  network_.reset();
  windows_.clear();
  // Download reporting was given a pointer to the notifications at creation; it is detached before
  // they are destroyed.
  report_downloads_to(nullptr, nullptr);
  notifications_.reset();
  environment_.reset();
  color_scheme_.reset();
  // Last: the windows' final placement is saved before this waits for the disk.
  settings_.reset();
}

shell::Result<> GtkShell::create_window(shell::WindowDescription description) {
  // A label already in use fails, and the existing window is left as it was.
  if (windows_.contains(description.label))
    return std::unexpected(shell::Error{"a window labelled " + description.label + " already exists"});
  // Only the first window builds the environment, so its URL fixes the origin given to the
  // environment; later windows reuse it whatever their URL.
  if (!environment_) {
    auto environment = WebEnvironment::create(web_data_folder_, origin_of(description.url), context_.assets,
                                              facilities_.trusted_certificate);
    if (!environment) return std::unexpected(environment.error());
    environment_ = std::move(*environment);
    report_downloads_to(&notifications(), &context_.texts);
    color_scheme_ = std::make_unique<ColorSchemeFollower>();
    // The network watch exists only when the program gave a callback for it.
    if (context_.network_available)
      network_ = std::make_unique<NetworkWatch>([this] { context_.network_available(*this); });
  }
  WebViewWiring wiring{
      .context = environment_->context(),
      .settings = &context_.web_view_environment.settings,
      .scripts = {},
      .bridge_key = facilities_.bridge_key,
      .dispatch = [this](const shell::CommandRequest& request) { return context_.command_handler(*this, request); },
      .notifications = &notifications(),
      .notification_clicked = [this] { notification_clicked(); },
      .notifications_allowed = context_.notifications_allowed,
      .icon = &context_.default_window_icon,
      .permissions = &context_.page_permissions,
      .shell = this,
      .mock_capture_devices = facilities_.trusted_certificate && facilities_.trusted_certificate->mock_capture_devices,
      .key_handler = std::move(description.key_handler),
      .typing_waits_for_answer = std::move(description.typing_waits_for_answer),
      .find_bar_texts = std::move(description.find_bar_texts),
      .texts = &context_.texts,
  };
  // The URL opener script goes to every frame, unlike the bridge below.
  if (!facilities_.url_opener_script.empty()) wiring.scripts.all_frames.push_back(facilities_.url_opener_script);
  // The bridge goes to the top-level document only: a frame of another host
  // must not be able to send requests in the name of the service's page. Its
  // key stays in an isolated world; the page's world gets a keyless entry.
  wiring.scripts.top_frame.push_back(shell::bridge::page_world_entry());
  wiring.scripts.top_frame_isolated.push_back(
      {bridge_world_name, shell::bridge::page_script(facilities_.bridge_key, shell::bridge::Transport::webkit_reply)});
  // The label is copied because `description` is moved into the window on the next line.
  std::string label = description.label;
  windows_.emplace(label, std::make_unique<GtkMainWindow>(std::move(description), std::move(wiring), &window_events_));
  return {};
}

void GtkShell::set_activation_token(std::string token) {
  // Every window gets its own copy of the token.
  for (auto& [label, window] : windows_) window->set_activation_token(token);
}

shell::Window* GtkShell::find_window(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

shell::Result<std::shared_ptr<shell::MenuItem>> GtkShell::create_menu_item(const shell::MenuItemSpec& spec) {
  return std::make_shared<TrayMenuItem>(spec);
}

shell::Result<std::shared_ptr<shell::Menu>> GtkShell::create_menu(std::vector<std::shared_ptr<shell::MenuItem>> items) {
  std::vector<std::shared_ptr<TrayMenuItem>> own;
  for (auto& item : items) {
    auto tray_item = std::dynamic_pointer_cast<TrayMenuItem>(item);
    // A single item from another shell rejects the whole menu; no partial menu is made.
    if (!tray_item) return std::unexpected(shell::Error{"menu item of another shell"});
    own.push_back(std::move(tray_item));
  }
  return std::make_shared<TrayMenu>(std::move(own));
}

shell::Result<> GtkShell::create_tray_icon(shell::TrayIconDescription description) {
  // Only one tray icon is allowed; a second call fails without touching the first.
  if (tray_) return std::unexpected(shell::Error{"the tray icon already exists"});
  auto menu = std::dynamic_pointer_cast<TrayMenu>(description.menu);
  if (description.menu && !menu) return std::unexpected(shell::Error{"menu of another shell"});
  std::vector<TrayMenuEntry> entries;
  if (menu)
    for (auto& item : menu->items()) entries.push_back(item->entry());
  // Stored in the member before the callbacks are built, because they read it through `this` when
  // they fire.
  tray_description_ = std::move(description);
  TrayCallbacks callbacks{
      // The item's Activate is the desktop's primary click on the icon.
      .activate =
          [this] {
            if (tray_description_.on_tray_event)
              tray_description_.on_tray_event(*this, shell::TrayEvent{shell::TrayEventKind::click, tray_description_.id,
                                                                      shell::MouseButton::left, shell::ButtonState::up});
          },
      .menu_clicked =
          [this](const std::string& id) {
            if (tray_description_.on_menu_event) tray_description_.on_menu_event(*this, shell::MenuEvent{id});
          },
      .placed =
          [this](bool placed) {
            // The placement is recorded before the program's callback runs, so the callback sees
            // the new value.
            tray_placed_ = placed;
            if (tray_description_.on_placement) tray_description_.on_placement(*this, placed);
          },
  };
  auto tray = StatusNotifierTray::create(tray_description_.id, tray_description_.tooltip, tray_description_.icon,
                                         std::move(entries), std::move(callbacks));
  if (!tray) return std::unexpected(tray.error());
  tray_ = std::move(*tray);
  tray_menu_ = std::move(menu);
  // Items are attached only after `tray_` holds the new tray, so they point at the live one.
  if (tray_menu_)
    for (auto& item : tray_menu_->items()) item->attach(tray_.get());
  // Replays a badge that show_unread_badge stored before any tray existed.
  if (badge_.shown) tray_->show_badge(badge_, context_.identifier + ".desktop");
  return {};
}

shell::Result<> GtkShell::show_unread_badge(const shell::UnreadBadge& badge) {
  badge_ = badge;
  // With no tray yet, the badge is only kept for create_tray_icon.
  if (tray_) tray_->show_badge(badge_, context_.identifier + ".desktop");
  return {};
}

std::unique_ptr<shell::Timer> GtkShell::create_timer() { return std::make_unique<GlibTimer>(); }

void GtkShell::fill_random(std::span<std::uint8_t> bytes) { fill_system_random(bytes); }

shell::StartWithSystem& GtkShell::start_with_system() {
  // The program installs the facility before the event loop runs; asking
  // for it earlier is a programming error.
  if (!facilities_.start_with_system) g_error("start with system used before it was installed");
  return *facilities_.start_with_system;
}

shell::SettingsStore& GtkShell::settings() {
  // $XDG_CONFIG_HOME/<identifier>/settings.ini, read when first asked for.
  if (!settings_)
    settings_ = std::make_unique<KeyFileSettings>(std::string(g_get_user_config_dir()) + "/" + context_.identifier,
                                                  "settings.ini");
  return *settings_;
}

std::vector<shell::MonitorArea> GtkShell::monitors() {
  std::vector<shell::MonitorArea> monitors;
  GdkDisplay* display = gdk_display_get_default();
  // With no default display the list is empty.
  if (!display) return monitors;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0, count = gdk_display_get_n_monitors(display); i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle work{};
    gdk_monitor_get_workarea(monitor, &work);
    // Application pixels already carry the monitor's scale.
    shell::MonitorArea area{.work_area = {work.x, work.y, work.width, work.height}, .dpi = shell::base_dpi};
    // The primary monitor goes first and the rest keep GDK's order: with monitors A, B, C and B
    // primary, the result is B, A, C.
    if (monitor == primary)
      monitors.insert(monitors.begin(), area);
    else
      monitors.push_back(area);
  }
  return monitors;
}

void GtkShell::session_ending() {
  if (context_.session_ending) context_.session_ending(*this);
}

void GtkShell::exit(int code) {
  // Before the loop runs this only stores the code; run_event_loop then sees it and never enters
  // gtk_main.
  exit_code_ = code;
  if (loop_running_) gtk_main_quit();
}

DesktopNotifications& GtkShell::notifications() {
  // The desktop entry's id is its file name without ".desktop".
  if (!notifications_)
    notifications_ = std::make_unique<DesktopNotifications>(context_.product_name, context_.identifier,
                                                           context_.texts.open_notification);
  return *notifications_;
}

// Does nothing when the program gave no click callback.
void GtkShell::notification_clicked() {
  if (context_.notification_clicked) context_.notification_clicked(*this);
}

}  // namespace mirvo::gtk
