// One icon in the notification area, its hidden message window and its popup
// menu. The window class is the identifier followed by "-tray"; the icon's
// callback message is `tray_callback_message` with the mouse or keyboard
// message in lParam's low word (version 4 of the notification area's messages).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "shell/shell.hpp"
#include "shell/win32/forwarding_window.hpp"
#include "shell/win32/handles.hpp"
#include "shell/win32/menu_win32.hpp"

namespace mirvo::win32 {

inline constexpr UINT tray_callback_message = WM_APP + 1;

class TrayIcon {
 public:
  // Fails only when the icon's window cannot be made. An icon that the
  // notification area refuses is kept and added on "TaskbarCreated".
  [[nodiscard]] static shell::Result<std::unique_ptr<TrayIcon>> create(shell::Shell& shell, std::string_view identifier, UINT id,
                                                         shell::TrayIconDescription description,
                                                         std::shared_ptr<Win32Menu> menu);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Takes the icon out of the notification area.
  void remove();

  // Replaces the tooltip, in the notification area as well when the icon is there.
  void set_tooltip(std::string_view tooltip);

  // How a balloon left the screen.
  enum class BalloonEnd { clicked, closed };
  // Whether Windows plays its notification sound for a balloon.
  enum class BalloonSound { play, none };
  // Shows a balloon notification with the icon's picture; a balloon still on
  // screen is replaced and ends as closed. False when the notification area
  // does not show the icon. `ended` runs once, unless the balloon is withdrawn.
  bool show_balloon(std::uint64_t id, std::string_view title, std::string_view body, BalloonSound sound,
                    std::function<void(BalloonEnd)> ended);
  // Takes the balloon `id` away, if it is the one on screen, without `ended`.
  void withdraw_balloon(std::uint64_t id);

 private:
  TrayIcon(shell::Shell& shell, shell::TrayIconDescription description, std::shared_ptr<Win32Menu> menu);
  LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  bool add();
  // `anchor`: where a menu opens; the cursor when not given.
  void on_mouse(UINT mouse_message, std::optional<POINT> anchor);
  // A selection from the keyboard, handled as the mouse's click.
  void click(UINT down, UINT up, std::optional<POINT> anchor);
  void show_menu(std::optional<POINT> anchor);
  void choose(UINT command);
  void end_balloon(BalloonEnd end);

  shell::Shell& shell_;
  shell::TrayIconDescription description_;
  std::shared_ptr<Win32Menu> menu_;
  UniqueHicon icon_;
  ForwardingWindow window_;
  NOTIFYICONDATAW data_{};
  bool added_ = false;
  // The version-4 notification that the last mouse release will be followed by.
  enum class Echo { none, select, context_menu };
  Echo echo_ = Echo::none;
  UINT taskbar_created_ = 0;
  struct Balloon {
    std::uint64_t id;
    std::function<void(BalloonEnd)> ended;
  };
  std::optional<Balloon> balloon_;
};

}  // namespace mirvo::win32
