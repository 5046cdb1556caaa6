// What the main window asks of the web view that fills its client area. The
// main window (main_window.cpp) owns one host; the WebView2 implementation
// lives in webview2/.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.hpp"
#include "shell/win32/page_notifications.hpp"
#include "shell/win32/webview2/user_input.hpp"

namespace mirvo::win32 {

struct WebViewHostOptions {
  HWND window = nullptr;            // the main window; the web view fills its client area
  std::string url;                  // loaded once created
  std::vector<std::string> initialization_scripts;  // marker, link-click script, bridge script
  std::string bridge_key;           // the per-process key of the page bridge
  // Top-level navigations, new windows and other programs' schemes.
  shell::NavigationHandler navigation_handler;
  // The program's download rule, and what the page tells of downloads.
  shell::PageDownloads downloads;
  // Whose inputs the gestures of user-initiated requests are; null: the
  // session's (GetLastInputInfo).
  std::shared_ptr<const webview2::UserInput> user_input;
  // How top-level loads end and when the page's process fails; the host
  // itself only starts over after the browser process's exit.
  shell::PageEventHandler page_event_handler;
  std::function<shell::CommandReply(const shell::CommandRequest&)> command_handler;
  shell::AssetLookup assets;        // answers http://mirvo.localhost/
  shell::WebViewEnvironment environment;
  std::wstring data_folder;         // empty: the engine's default location
  bool dark_theme = false;
  std::string window_label;         // the label the program gave the window
  shell::TitleHandler title_handler;  // the top-level document's title, each time it changes
  // Which origins may show notifications; unset: none may.
  std::function<bool(std::string_view origin)> notifications_allowed;
  // The program's rule for every other permission a page asks for.
  shell::PagePermissions page_permissions;
  // The program's keys: offered each key the runtime offers the host.
  shell::KeyHandler key_handler;
  // Shows the notifications of allowed origins; null: the engine's own UI does.
  NotificationPresenter* notifications = nullptr;
  // What the web view shows before a document paints; unset: the runtime's own.
  std::optional<shell::Rgb> background;
  // What each loaded top-level document paints behind its content.
  shell::PageColoursHandler page_colours_handler;
};

class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  // The window's client area changed size.
  virtual void resize(const RECT& client) = 0;
  // The window moved on screen: the engine places its pop-ups (select lists,
  // tooltips) relative to it.
  virtual void parent_moved() = 0;
  // False while the window is minimized: the engine may then stop drawing.
  virtual void set_visible(bool visible) = 0;
  virtual void focus() = 0;
  // The Windows app theme changed.
  virtual void set_dark_theme(bool dark) = 0;
  // From the next document on, and for a web view created again.
  virtual void set_background(shell::Rgb colour) = 0;
  // Loads `url` as the top-level document.
  [[nodiscard]] virtual shell::Result<> navigate(const std::string& url) = 0;
};

// Whether a WebView2 runtime is installed, decided once at start-up.
bool web_view_runtime_available();

// How the first start of a host ended: its web view is ready and navigating,
// or the error that stopped it.
using StartReport = std::function<void(shell::Result<>)>;

// Starts creating the environment and the controller and returns at once; the
// runtime's answers arrive through the caller's message loop, and `started`
// runs once from there at the end. A start the runtime refuses at once is
// returned as the error instead, and `started` never runs.
[[nodiscard]] shell::Result<std::unique_ptr<WebViewHost>> create_web_view_host(WebViewHostOptions options,
                                                                               StartReport started);

}  // namespace mirvo::win32
