#include "shell/win32/instance_channel_win32.hpp"

#include <vector>

#include "shell/win32/text.hpp"

namespace mirvo::win32 {
namespace {

// WM_COPYDATA of a second copy: its launch message. Every tag is answered
// TRUE; the program decides which ones mean something.
LRESULT receive_launch(const shell::LaunchMessageHandler& handler, LPARAM lparam) {
  auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  if (handler && data) {
    std::span<const std::uint8_t> payload;
    if (data->lpData) payload = {static_cast<const std::uint8_t*>(data->lpData), data->cbData};
    handler(static_cast<std::uint64_t>(data->dwData), payload);
  }
  return TRUE;
}

}  // namespace

Win32InstanceChannel::Win32InstanceChannel(std::string_view identifier)
    : mutex_name_(to_utf16(std::string(identifier) + "-sim")),
      class_name_(to_utf16(std::string(identifier) + "-sic")),
      window_title_(to_utf16(std::string(identifier) + "-siw")) {}

bool Win32InstanceChannel::claim() {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name_.c_str());
  DWORD error = GetLastError();
  // A second copy deliberately keeps its handle open: the end of the process closes it.
  if (error == ERROR_ALREADY_EXISTS) return false;
  // A failure to create the mutex also makes this the first copy.
  mutex_.reset(mutex);
  owns_mutex_ = mutex != nullptr;
  return true;
}

void Win32InstanceChannel::listen(shell::LaunchMessageHandler handler) {
  constexpr DWORD ex_style = WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
  auto created = window_.create(
      {.name = class_name_.c_str()}, {.title = window_title_.c_str(), .ex_style = ex_style},
      [handler = std::move(handler)](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_COPYDATA) return receive_launch(handler, lparam);
        return DefWindowProcW(window, message, wparam, lparam);
      });
  if (!created) return;
  HWND window = window_.handle();
  // Visible to the window manager but zero-sized, layered without content,
  // click-through and never activated: it is never drawn and never in the taskbar.
  SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE));
  // Style 0 is WS_OVERLAPPED, which CreateWindowExW treats as captioned and
  // grows to the minimum tracking size; as a popup it can take the size 0 x 0.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_FRAMECHANGED);
}

bool Win32InstanceChannel::find_first_copy() {
  first_copy_ = FindWindowW(class_name_.c_str(), window_title_.c_str());
  return first_copy_ != nullptr;
}

void Win32InstanceChannel::wait(std::chrono::milliseconds duration) { Sleep(static_cast<DWORD>(duration.count())); }

void Win32InstanceChannel::allow_first_copy_foreground() {
  if (!first_copy_) return;
  DWORD process = 0;
  GetWindowThreadProcessId(first_copy_, &process);
  if (process != 0) AllowSetForegroundWindow(process);
}

void Win32InstanceChannel::send(std::uint64_t tag, std::span<const std::uint8_t> payload,
                                std::chrono::milliseconds timeout) {
  if (!first_copy_) return;
  std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
  COPYDATASTRUCT data{};
  data.dwData = static_cast<ULONG_PTR>(tag);
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.empty() ? nullptr : bytes.data();
  SendMessageTimeoutW(first_copy_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                      static_cast<UINT>(timeout.count()), nullptr);
}

void Win32InstanceChannel::stop_listening() { window_.destroy(); }

void Win32InstanceChannel::release() {
  if (owns_mutex_) {
    ReleaseMutex(mutex_.get());
    owns_mutex_ = false;
  }
  mutex_.reset();
  window_.destroy();
}

}  // namespace mirvo::win32
