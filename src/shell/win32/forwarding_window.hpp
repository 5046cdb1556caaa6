// A window that hands every message to one handler: the window procedure of
// every window class of the Windows backend, written once.
//
// The handler is attached at the window's first message, so the messages that
// CreateWindowExW sends before it returns (WM_GETMINMAXINFO, WM_NCCREATE,
// WM_CREATE, ...) reach it. It is detached at WM_NCDESTROY, and before the
// window is destroyed by its owner, so no message reaches an owner that is
// half taken apart or gone. A message without a handler goes to DefWindowProcW.
//
// Header-only: the WebView2 host and the rest of the backend are separate
// libraries, and both make windows.
#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <utility>

namespace mirvo::win32 {

// What a window class is registered with. Other programs find some windows
// by `name`, so it is part of the program's interface.
struct WindowClassLook {
  const wchar_t* name;
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

// CreateWindowExW's arguments besides the class. A `parent` of HWND_MESSAGE
// makes a message-only window.
struct WindowPlace {
  const wchar_t* title = L"";
  DWORD style = 0;
  DWORD ex_style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  HWND parent = nullptr;
};

class ForwardingWindow {
 public:
  using Handler = std::function<LRESULT(HWND window, UINT message, WPARAM wparam, LPARAM lparam)>;

  ForwardingWindow() = default;
  ~ForwardingWindow() { destroy(); }
  // The window keeps this object's address.
  ForwardingWindow(const ForwardingWindow&) = delete;
  ForwardingWindow& operator=(const ForwardingWindow&) = delete;

  // Registers the class the first time and creates a window of it, in place of
  // one made before; the Win32 error code when either fails.
  [[nodiscard]] std::expected<void, DWORD> create(const WindowClassLook& look, const WindowPlace& place,
                                                  Handler handler);
  // Destroys the window without telling the handler, which is usually the
  // owner in its destructor. Once only: a window that Windows destroyed
  // already is not destroyed again.
  void destroy();

  HWND handle() const { return window_; }
  explicit operator bool() const { return window_ != nullptr; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The class's own extra bytes hold the owner, rather than GWLP_USERDATA,
  // which any code holding the handle may take for its own use.
  static constexpr int owner_slot = 0;
  // The owner whose CreateWindowExW is under way, to be attached at the
  // window's first message. The creation parameter would come too late:
  // WM_GETMINMAXINFO comes before WM_NCCREATE, which carries it. Windows are
  // made on the UI thread only.
  static inline ForwardingWindow* creating_ = nullptr;

  static std::expected<void, DWORD> register_class(const WindowClassLook& look, HINSTANCE module);

  HWND window_ = nullptr;
  Handler handler_;
};

inline std::expected<void, DWORD> ForwardingWindow::create(const WindowClassLook& look, const WindowPlace& place,
                                                           Handler handler) {
  destroy();
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (auto registered = register_class(look, module); !registered) return registered;
  handler_ = std::move(handler);
  // `window_` is set at the first message, and cleared at WM_NCDESTROY if creation fails later.
  ForwardingWindow* outer = std::exchange(creating_, this);
  HWND window = CreateWindowExW(place.ex_style, look.name, place.title, place.style, place.x, place.y, place.width,
                                place.height, place.parent, nullptr, module, nullptr);
  const DWORD error = GetLastError();
  creating_ = outer;
  if (!window) return std::unexpected(error);
  return {};
}

inline void ForwardingWindow::destroy() {
  HWND window = std::exchange(window_, nullptr);
  if (!window) return;
  SetWindowLongPtrW(window, owner_slot, 0);
  DestroyWindow(window);
}

inline std::expected<void, DWORD> ForwardingWindow::register_class(const WindowClassLook& look, HINSTANCE module) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = look.style;
  window_class.lpfnWndProc = &procedure;
  window_class.cbWndExtra = sizeof(LONG_PTR);
  window_class.hInstance = module;
  window_class.hCursor = look.cursor;
  window_class.hbrBackground = look.background;
  window_class.lpszClassName = look.name;
  if (RegisterClassExW(&window_class)) return {};
  const DWORD error = GetLastError();
  if (error != ERROR_CLASS_ALREADY_EXISTS) return std::unexpected(error);
  // Registered by an earlier window, which is fine; a class of that name with
  // another procedure would make windows whose messages never reach the owner.
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (!GetClassInfoExW(module, look.name, &existing) || existing.lpfnWndProc != &procedure)
    return std::unexpected(error);
  return {};
}

inline LRESULT CALLBACK ForwardingWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* owner = reinterpret_cast<ForwardingWindow*>(GetWindowLongPtrW(window, owner_slot));
  if (!owner && creating_ && !creating_->window_) {
    // The window's first message comes while its owner's create() is under
    // way. A window of these classes made by other code keeps no owner.
    owner = creating_;
    SetWindowLongPtrW(window, owner_slot, reinterpret_cast<LONG_PTR>(owner));
    owner->window_ = window;
  }
  if (!owner) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // The window's last message: the handler still hears it, but the owner
    // holds no window from here on and will not destroy it again.
    SetWindowLongPtrW(window, owner_slot, 0);
    owner->window_ = nullptr;
  }
  return owner->handler_(window, message, wparam, lparam);
}

}  // namespace mirvo::win32
