// Small owners for Win32 handles: each closes its handle with the one function
// that Windows pairs with the function that made it.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace mirvo::win32 {

// Owns one handle and closes it with `close` when replaced or destroyed. `empty` marks no handle
// (Handle{}, a null value for the types below), and `close` never runs on it. Copying is deleted
// so two owners cannot close the same handle.
template <class Handle, auto close, Handle empty = Handle{}>
class Unique {
 public:
  Unique() = default;
  explicit Unique(Handle handle) : handle_(handle) {}
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  // The source is left empty, so its destructor closes nothing.
  Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, empty)) {}
  Unique& operator=(Unique&& other) noexcept {
    // Self-move is skipped, since reset would close the very handle being kept.
    if (this != &other) reset(std::exchange(other.handle_, empty));
    return *this;
  }
  ~Unique() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != empty; }
  // Hands the handle to the caller without closing it; this owner is empty afterwards.
  Handle release() { return std::exchange(handle_, empty); }
  void reset(Handle handle = empty) {
    // The new handle is stored before the old one is closed.
    Handle old = std::exchange(handle_, handle);
    if (old != empty) close(old);
  }

 private:
  Handle handle_ = empty;
};

namespace detail {
// Plain functions, so each Win32 close call can be a template argument; their results are ignored.
inline void close_handle(HANDLE h) { ::CloseHandle(h); }
inline void close_key(HKEY k) { ::RegCloseKey(k); }
inline void destroy_window(HWND w) { ::DestroyWindow(w); }
inline void destroy_icon(HICON i) { ::DestroyIcon(i); }
inline void destroy_menu(HMENU m) { ::DestroyMenu(m); }
inline void delete_object(HGDIOBJ o) { ::DeleteObject(o); }
// Pairs only with GetDC(nullptr), the screen's DC.
inline void release_screen_dc(HDC dc) { ::ReleaseDC(nullptr, dc); }
inline void free_co_task(wchar_t* p) { ::CoTaskMemFree(p); }
inline void free_local(wchar_t* p) { ::LocalFree(p); }
}  // namespace detail

using UniqueHandle = Unique<HANDLE, detail::close_handle>;
using UniqueHkey = Unique<HKEY, detail::close_key>;
using UniqueHwnd = Unique<HWND, detail::destroy_window>;
using UniqueHicon = Unique<HICON, detail::destroy_icon>;
using UniqueHmenu = Unique<HMENU, detail::destroy_menu>;
using UniqueHbitmap = Unique<HBITMAP, detail::delete_object>;
using UniqueScreenDc = Unique<HDC, detail::release_screen_dc>;
using UniqueCoTaskString = Unique<wchar_t*, detail::free_co_task>;
using UniqueLocalString = Unique<wchar_t*, detail::free_local>;

}  // namespace mirvo::win32
