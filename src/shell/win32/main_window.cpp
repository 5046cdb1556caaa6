#include "shell/win32/main_window.hpp"

#include <dwmapi.h>

#include <cwchar>

#include "shell/win32/icon_win32.hpp"
#include "shell/win32/text.hpp"
#include "shell/win32/theme.hpp"

namespace mirvo::win32 {
namespace {

constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD window_ex_style = 0;

// The outer size of a window whose client area is `size` logical pixels at `dpi`.
SIZE outer_size(shell::LogicalSize size, UINT dpi) {
  RECT rect{0, 0, MulDiv(size.width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
            MulDiv(size.height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI)};
  AdjustWindowRectExForDpi(&rect, window_style, FALSE, window_ex_style, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

COLORREF colorref(shell::Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }

// Window placements count from the primary monitor's work area (workspace
// coordinates); the rest of the system counts from its top-left corner.
POINT workspace_origin() {
  MONITORINFO primary{};
  primary.cbSize = sizeof(primary);
  if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary)) return {0, 0};
  return {primary.rcWork.left - primary.rcMonitor.left, primary.rcWork.top - primary.rcMonitor.top};
}

// DWMWA_USE_IMMERSIVE_DARK_MODE is attribute 20 since Windows 10 20H1 and was
// 19 on the builds before; the SDK of this toolchain may not name either.
constexpr DWORD dark_mode_attribute = 20;
constexpr DWORD dark_mode_attribute_before_20h1 = 19;

// A dark caption and frame with the dark app theme. Windows versions (and
// Wine) that do not know the attribute keep their light frame.
void apply_title_bar_theme(HWND window, bool dark) {
  const BOOL value = dark ? TRUE : FALSE;
  if (FAILED(DwmSetWindowAttribute(window, dark_mode_attribute, &value, sizeof(value))))
    DwmSetWindowAttribute(window, dark_mode_attribute_before_20h1, &value, sizeof(value));
}

}  // namespace

shell::Result<std::unique_ptr<MainWindow>> MainWindow::create(std::string_view class_name,
                                                              const shell::WindowDescription& description,
                                                              const std::optional<shell::RgbaImage>& icon,
                                                              const shell::WindowEventHandler& event_handler) {
  std::unique_ptr<MainWindow> window(new MainWindow(description, event_handler));
  if (icon) window->icon_ = make_icon(*icon);

  // Sized and centred for the primary monitor, where the window first appears,
  // unless a remembered placement says otherwise: that one is in physical
  // pixels for the monitor it lies on, which gives the window that density.
  UINT dpi = GetDpiForSystem();
  SIZE size = outer_size(description.inner_size, dpi);
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  const auto& placement = description.placement;
  if (placement) size = SIZE{placement->width, placement->height};
  if (placement && placement->position) {
    x = placement->position->x;
    y = placement->position->y;
  } else if (description.centered) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
      const RECT& work = monitor.rcWork;
      x = work.left + (work.right - work.left - size.cx) / 2;
      y = work.top + (work.bottom - work.top - size.cy) / 2;
    }
  }
  const std::wstring wide_class = to_utf16(class_name);
  const std::wstring title = to_utf16(description.title);
  // No redraw on resize: the web view covers the whole client area. Until it
  // first draws, the window shows the chat's own colour when it is known (the
  // class owns the brush from here on); without one nothing is erased, since
  // a light fill would flash white in the dark theme.
  HBRUSH background = description.background ? CreateSolidBrush(colorref(*description.background)) : nullptr;
  const WindowClassLook look{
      .name = wide_class.c_str(), .cursor = LoadCursorW(nullptr, IDC_ARROW), .background = background};
  const WindowPlace place{.title = title.c_str(), .style = window_style, .ex_style = window_ex_style,
                          .x = x, .y = y, .width = size.cx, .height = size.cy};
  auto created = window->window_.create(
      look, place, [self = window.get()](HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
        return self->handle(handle, message, wparam, lparam);
      });
  if (!created) return std::unexpected(shell::Error{os_error_text(created.error())});
  HWND handle = window->window_.handle();
  apply_title_bar_theme(handle, apps_use_dark_theme());
  if (window->icon_) {
    SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window->icon_.get()));
    SendMessageW(handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window->icon_.get()));
  }
  return window;
}

MainWindow::MainWindow(const shell::WindowDescription& description, const shell::WindowEventHandler& event_handler)
    : label_(description.label),
      min_inner_size_(description.min_inner_size),
      visible_at_creation_(description.visible),
      maximize_on_show_(description.placement && description.placement->maximized),
      event_handler_(event_handler) {}

MainWindow::~MainWindow() {
  web_view_.reset();
}

void MainWindow::attach(std::unique_ptr<WebViewHost> web_view) {
  web_view_ = std::move(web_view);
  // A window that starts hidden in the tray gets no WM_SHOWWINDOW until it is shown.
  if (!visible_at_creation_) web_view_->set_visible(false);
  resize_web_view();
}

void MainWindow::web_view_started() {
  web_view_ready_ = true;
  creating_web_view_ = false;
  if (!visible_at_creation_ || !window_) return;
  ShowWindow(window_.handle(), maximize_on_show_ ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  maximize_on_show_ = false;
  if (focus_when_ready_) (void)set_focus();
}

shell::Result<> MainWindow::unminimize() {
  if (window_ && IsIconic(window_.handle())) ShowWindow(window_.handle(), SW_RESTORE);
  return {};
}

shell::Result<> MainWindow::show() {
  if (!window_) return {};
  if (!web_view_ready_) {
    // A launch while the web view is still being made: shown once it is.
    visible_at_creation_ = true;
    if (web_view_) web_view_->set_visible(true);
    return {};
  }
  ShowWindow(window_.handle(), maximize_on_show_ ? SW_SHOWMAXIMIZED : SW_SHOW);
  maximize_on_show_ = false;
  return {};
}

shell::Result<> MainWindow::request_close() {
  // The close button's message: the window event handler decides.
  if (window_) PostMessageW(window_.handle(), WM_CLOSE, 0, 0);
  return {};
}

void MainWindow::set_background(shell::Rgb colour) {
  if (web_view_) web_view_->set_background(colour);
  if (!window_) return;
  // The class is this window's alone; the brush it held is ours to free.
  const auto old = SetClassLongPtrW(window_.handle(), GCLP_HBRBACKGROUND,
                                    reinterpret_cast<LONG_PTR>(CreateSolidBrush(colorref(colour))));
  if (old) DeleteObject(reinterpret_cast<HBRUSH>(old));
}

shell::Result<> MainWindow::minimize() {
  if (window_) ShowWindow(window_.handle(), SW_MINIMIZE);
  return {};
}

shell::Result<> MainWindow::hide() {
  if (!web_view_ready_) {
    visible_at_creation_ = false;
    focus_when_ready_ = false;
    if (web_view_) web_view_->set_visible(false);
    return {};
  }
  if (window_) ShowWindow(window_.handle(), SW_HIDE);
  return {};
}

shell::Result<> MainWindow::load(const url::Url& address) {
  if (!web_view_) return std::unexpected(shell::Error{"the window has no web view"});
  return web_view_->navigate(address.href());
}

shell::Result<> MainWindow::set_focus() {
  if (!web_view_ready_) {
    focus_when_ready_ = visible_at_creation_;
    return {};
  }
  HWND handle = window_.handle();
  if (!handle || !IsWindowVisible(handle) || IsIconic(handle) || GetForegroundWindow() == handle) return {};
  if (SetForegroundWindow(handle)) return {};
  // Windows refuses the foreground to a process that did not receive the last
  // input event; a simulated key press makes this process that one.
  INPUT alt[2]{};
  alt[0].type = INPUT_KEYBOARD;
  alt[0].ki.wVk = VK_LMENU;
  alt[1] = alt[0];
  alt[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, alt, sizeof(INPUT));
  if (SetForegroundWindow(handle)) return {};
  return std::unexpected(shell::Error{"Windows refused to bring the window to the foreground"});
}

std::optional<shell::WindowPlacement> MainWindow::placement() const {
  HWND handle = window_.handle();
  WINDOWPLACEMENT current{};
  current.length = sizeof(current);
  if (!handle || !GetWindowPlacement(handle, &current)) return std::nullopt;
  // The normal rectangle holds also while the window is maximized, minimized
  // or hidden; a minimized window remembers whether it comes back maximized.
  const RECT& normal = current.rcNormalPosition;
  const POINT origin = workspace_origin();
  const bool maximized = IsIconic(handle) ? (current.flags & WPF_RESTORETOMAXIMIZED) != 0 : IsZoomed(handle) != FALSE;
  return shell::WindowPlacement{
      .position = shell::PixelPoint{normal.left + origin.x, normal.top + origin.y},
      .width = normal.right - normal.left,
      .height = normal.bottom - normal.top,
      .dpi = static_cast<int>(GetDpiForWindow(handle)),
      .maximized = maximized || maximize_on_show_,
  };
}

void MainWindow::emit(shell::WindowEventKind kind) {
  if (!event_handler_) return;
  shell::WindowEvent event{kind};
  event_handler_(*this, event);
}

void MainWindow::resize_web_view() {
  if (!web_view_ || !window_) return;
  RECT client{};
  GetClientRect(window_.handle(), &client);
  web_view_->resize(client);
}

LRESULT MainWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (taskbar_button_message_ != 0 && message == taskbar_button_message_) {
    if (taskbar_button_created_) taskbar_button_created_(window);
    return 0;
  }
  switch (message) {
    case WM_CLOSE: {
      shell::WindowEvent event{shell::WindowEventKind::close_requested};
      if (event_handler_) event_handler_(*this, event);
      if (!event.close_prevented) DestroyWindow(window);
      return 0;
    }
    case WM_SHOWWINDOW:
      // Hidden in the tray, the page is a hidden page (the runtime throttles
      // it), just as when the window is minimised.
      if (web_view_) web_view_->set_visible(wparam != FALSE && !IsIconic(window));
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_SIZE:
      if (web_view_) web_view_->set_visible(wparam != SIZE_MINIMIZED);
      if (wparam != SIZE_MINIMIZED) resize_web_view();
      emit(shell::WindowEventKind::resized);
      return 0;
    case WM_ERASEBKGND:
      // The class's brush, the chat's colour, until the web view paints.
      if (GetClassLongPtrW(window, GCLP_HBRBACKGROUND)) return DefWindowProcW(window, message, wparam, lparam);
      return 1;
    case WM_MOVING:
      if (web_view_) web_view_->parent_moved();
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_MOVE:
      if (web_view_) web_view_->parent_moved();
      emit(shell::WindowEventKind::moved);
      return 0;
    case WM_SETFOCUS:
      if (web_view_) web_view_->focus();
      emit(shell::WindowEventKind::focused);
      return 0;
    case WM_KILLFOCUS:
      emit(shell::WindowEventKind::unfocused);
      return 0;
    case WM_GETMINMAXINFO:
      if (min_inner_size_) {
        SIZE minimum = outer_size(*min_inner_size_, GetDpiForWindow(window));
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
      }
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      emit(shell::WindowEventKind::scale_changed);
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (lparam && std::wcscmp(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0) {
        const bool dark = apps_use_dark_theme();
        apply_title_bar_theme(window, dark);
        if (web_view_) web_view_->set_dark_theme(dark);
        emit(shell::WindowEventKind::theme_changed);
      }
      return 0;
    case WM_QUERYENDSESSION:
      // The program never holds the session back; what it keeps is saved
      // now, since nothing guarantees a turn after the answer.
      if (session_ending_) session_ending_();
      return TRUE;
    case WM_ENDSESSION:
      if (wparam && session_ending_) session_ending_();
      return 0;
    case WM_DESTROY:
      emit(shell::WindowEventKind::destroyed);
      web_view_.reset();
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace mirvo::win32
