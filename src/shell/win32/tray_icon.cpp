#include "shell/win32/tray_icon.hpp"

#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include <cwchar>

#include "shell/win32/icon_win32.hpp"
#include "shell/win32/text.hpp"

namespace mirvo::win32 {
namespace {

struct MouseMapping {
  UINT message;
  shell::TrayEventKind kind;
  shell::MouseButton button;
  shell::ButtonState state;
};

constexpr MouseMapping mouse_mappings[] = {
    {WM_LBUTTONDOWN, shell::TrayEventKind::click, shell::MouseButton::left, shell::ButtonState::down},
    {WM_LBUTTONUP, shell::TrayEventKind::click, shell::MouseButton::left, shell::ButtonState::up},
    {WM_LBUTTONDBLCLK, shell::TrayEventKind::double_click, shell::MouseButton::left, shell::ButtonState::up},
    {WM_RBUTTONDOWN, shell::TrayEventKind::click, shell::MouseButton::right, shell::ButtonState::down},
    {WM_RBUTTONUP, shell::TrayEventKind::click, shell::MouseButton::right, shell::ButtonState::up},
    {WM_RBUTTONDBLCLK, shell::TrayEventKind::double_click, shell::MouseButton::right, shell::ButtonState::up},
    {WM_MBUTTONDOWN, shell::TrayEventKind::click, shell::MouseButton::middle, shell::ButtonState::down},
    {WM_MBUTTONUP, shell::TrayEventKind::click, shell::MouseButton::middle, shell::ButtonState::up},
    {WM_MBUTTONDBLCLK, shell::TrayEventKind::double_click, shell::MouseButton::middle, shell::ButtonState::up},
    {WM_MOUSEMOVE, shell::TrayEventKind::move, shell::MouseButton::left, shell::ButtonState::up},
};

}  // namespace

shell::Result<std::unique_ptr<TrayIcon>> TrayIcon::create(shell::Shell& shell, std::string_view identifier, UINT id,
                                                          shell::TrayIconDescription description,
                                                          std::shared_ptr<Win32Menu> menu) {
  std::unique_ptr<TrayIcon> tray(new TrayIcon(shell, std::move(description), std::move(menu)));
  const std::wstring class_name = to_utf16(std::string(identifier) + "-tray");
  // A hidden top-level window rather than a message-only one: "TaskbarCreated"
  // is broadcast to top-level windows only.
  auto created = tray->window_.create(
      {.name = class_name.c_str()}, {.style = WS_POPUP},
      [self = tray.get()](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        return self->handle(window, message, wparam, lparam);
      });
  if (!created) return std::unexpected(shell::Error{os_error_text(created.error())});
  tray->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");

  if (tray->description_.icon) tray->icon_ = make_icon(*tray->description_.icon);
  NOTIFYICONDATAW& data = tray->data_;
  data.cbSize = sizeof(data);
  data.hWnd = tray->window_.handle();
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = tray_callback_message;
  data.hIcon = tray->icon_.get();
  tray->set_tooltip(tray->description_.tooltip);
  // At log-on the notification area may not exist yet. The icon then waits
  // for the "TaskbarCreated" broadcast that the notification area sends when
  // it comes up, and is added there.
  tray->add();
  return tray;
}

TrayIcon::TrayIcon(shell::Shell& shell, shell::TrayIconDescription description, std::shared_ptr<Win32Menu> menu)
    : shell_(shell), description_(std::move(description)), menu_(std::move(menu)) {}

TrayIcon::~TrayIcon() {
  remove();
}

// A re-add that fails because the notification area still shows the icon
// must not forget it: it is still to be removed at the end.
bool TrayIcon::add() {
  const bool added = Shell_NotifyIconW(NIM_ADD, &data_);
  added_ = added_ || added;
  // Version 4 is the one whose icon a keyboard can select (NIN_KEYSELECT) and
  // open the menu of (WM_CONTEXTMENU); a new notification area knows the
  // icon at version 0 again, so it is asked for after every add.
  if (added) {
    data_.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data_);
  }
  return added;
}

void TrayIcon::set_tooltip(std::string_view tooltip) {
  std::wstring tip = to_utf16(std::string(tooltip));
  constexpr std::size_t capacity = sizeof(data_.szTip) / sizeof(data_.szTip[0]);
  std::fill(std::begin(data_.szTip), std::end(data_.szTip), L'\0');
  wcsncpy(data_.szTip, tip.c_str(), capacity - 1);
  if (added_) Shell_NotifyIconW(NIM_MODIFY, &data_);
}

// Copies `text` into a fixed NOTIFYICONDATA field, cut to fit.
template <std::size_t N>
static void copy_field(wchar_t (&field)[N], std::string_view text) {
  std::wstring wide = to_utf16(std::string(text));
  std::fill(std::begin(field), std::end(field), L'\0');
  wcsncpy(field, wide.c_str(), N - 1);
}

bool TrayIcon::show_balloon(std::uint64_t id, std::string_view title, std::string_view body, BalloonSound sound,
                            std::function<void(BalloonEnd)> ended) {
  if (!added_) return false;
  end_balloon(BalloonEnd::closed);
  NOTIFYICONDATAW info = data_;
  info.uFlags = NIF_INFO;
  copy_field(info.szInfoTitle, title);
  // An empty text would take a balloon down instead of showing one.
  copy_field(info.szInfo, body.empty() ? std::string_view(" ") : body);
  // The program's own picture at the large size; Windows 10 and later show
  // the balloon as a toast under the program's name.
  info.dwInfoFlags = icon_ ? NIIF_USER | NIIF_LARGE_ICON : NIIF_NONE;
  if (sound == BalloonSound::none) info.dwInfoFlags |= NIIF_NOSOUND;
  info.hBalloonIcon = icon_.get();
  if (!Shell_NotifyIconW(NIM_MODIFY, &info)) return false;
  balloon_ = Balloon{id, std::move(ended)};
  return true;
}

void TrayIcon::withdraw_balloon(std::uint64_t id) {
  if (!balloon_ || balloon_->id != id) return;
  balloon_.reset();
  NOTIFYICONDATAW info = data_;
  info.uFlags = NIF_INFO;
  info.szInfo[0] = L'\0';
  info.szInfoTitle[0] = L'\0';
  if (added_) Shell_NotifyIconW(NIM_MODIFY, &info);
}

void TrayIcon::end_balloon(BalloonEnd end) {
  if (!balloon_) return;
  auto ended = std::move(balloon_->ended);
  balloon_.reset();
  if (ended) ended(end);
}

void TrayIcon::remove() {
  if (added_) Shell_NotifyIconW(NIM_DELETE, &data_);
  added_ = false;
}

LRESULT TrayIcon::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == tray_callback_message) {
    switch (LOWORD(lparam)) {
      case NIN_BALLOONUSERCLICK:
        end_balloon(BalloonEnd::clicked);
        break;
      // Timed out, closed by the user, or gone with the icon.
      case NIN_BALLOONTIMEOUT:
      case NIN_BALLOONHIDE:
        end_balloon(BalloonEnd::closed);
        break;
      // Version 4 also reports the choices the mouse has already made
      // (NIN_SELECT after a left click, WM_CONTEXTMENU after a right click):
      // those are echoes. Alone, they come from the keyboard (Enter, Space,
      // the menu key) and count as the click. The anchor in wParam is the
      // icon's place, where a menu opened from the keyboard belongs.
      case NIN_SELECT:
      case NIN_KEYSELECT:
        if (std::exchange(echo_, Echo::none) == Echo::select && LOWORD(lparam) == NIN_SELECT) break;
        click(WM_LBUTTONDOWN, WM_LBUTTONUP, std::nullopt);
        break;
      case WM_CONTEXTMENU:
        if (std::exchange(echo_, Echo::none) == Echo::context_menu) break;
        click(WM_RBUTTONDOWN, WM_RBUTTONUP, POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
        break;
      default:
        on_mouse(static_cast<UINT>(LOWORD(lparam)), std::nullopt);
        break;
    }
    return 0;
  }
  // The popup menu returns its choice directly (TPM_RETURNCMD), so no menu
  // sends WM_COMMAND here. A posted WM_COMMAND with an item's command id is
  // the way the Wine tests choose a menu item without opening the menu.
  if (message == WM_COMMAND && HIWORD(wparam) == 0) {
    choose(LOWORD(wparam));
    return 0;
  }
  if (taskbar_created_ != 0 && message == taskbar_created_) {
    // Explorer (re)started: the new notification area knows nothing of the
    // icon, whether it was shown before or still waiting to be added.
    add();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void TrayIcon::click(UINT down, UINT up, std::optional<POINT> anchor) {
  on_mouse(down, anchor);
  on_mouse(up, anchor);
  // Not an echo's cause: the keyboard's choice is complete.
  echo_ = Echo::none;
}

void TrayIcon::on_mouse(UINT mouse_message, std::optional<POINT> anchor) {
  if (mouse_message == WM_LBUTTONUP) echo_ = Echo::select;
  if (mouse_message == WM_RBUTTONUP) echo_ = Echo::context_menu;
  if (mouse_message == WM_LBUTTONDOWN || mouse_message == WM_RBUTTONDOWN) echo_ = Echo::none;
  for (const MouseMapping& mapping : mouse_mappings) {
    if (mapping.message != mouse_message) continue;
    if (description_.on_tray_event) {
      description_.on_tray_event(shell_, shell::TrayEvent{mapping.kind, description_.id, mapping.button, mapping.state});
    }
    bool release = mapping.kind == shell::TrayEventKind::click && mapping.state == shell::ButtonState::up;
    if (release && ((mapping.button == shell::MouseButton::right && description_.menu_on_right_click) ||
                    (mapping.button == shell::MouseButton::left && description_.menu_on_left_click))) {
      show_menu(anchor);
    }
    return;
  }
}

void TrayIcon::show_menu(std::optional<POINT> anchor) {
  if (!menu_) return;
  POINT cursor{};
  if (anchor)
    cursor = *anchor;
  else
    GetCursorPos(&cursor);
  // A popup menu only closes on a click elsewhere when its owner is the
  // foreground window, and it needs a message posted after it closes (the
  // documented TrackPopupMenu notification-area quirk).
  SetForegroundWindow(window_.handle());
  UINT command = static_cast<UINT>(TrackPopupMenu(menu_->handle(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                  cursor.x, cursor.y, 0, window_.handle(), nullptr));
  PostMessageW(window_.handle(), WM_NULL, 0, 0);
  if (command != 0) choose(command);
}

void TrayIcon::choose(UINT command) {
  if (!menu_ || !description_.on_menu_event) return;
  if (Win32MenuItem* item = menu_->item_for(command)) description_.on_menu_event(shell_, shell::MenuEvent{item->id()});
}

}  // namespace mirvo::win32
