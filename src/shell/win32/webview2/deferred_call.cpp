#include "shell/win32/webview2/deferred_call.hpp"

namespace mirvo::win32 {
namespace {

constexpr wchar_t class_name[] = L"MirvoDeferredCall";
constexpr UINT_PTR timer_id = 1;

}  // namespace

DeferredCall::DeferredCall(std::function<void()> call) : call_(std::move(call)) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &DeferredCall::procedure;
  window_class.hInstance = module;
  window_class.lpszClassName = class_name;
  RegisterClassExW(&window_class);  // already registered for a second owner
  window_.reset(CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr));
  if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

DeferredCall::~DeferredCall() {
  cancel();
  if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

// A zero-delay timer rather than a posted message: timers come after input
// and posted messages, so whatever is under way finishes first.
void DeferredCall::schedule() {
  if (pending_ || !window_) return;
  pending_ = SetTimer(window_.get(), timer_id, 0, nullptr) != 0;
}

void DeferredCall::cancel() {
  if (!pending_) return;
  KillTimer(window_.get(), timer_id);
  pending_ = false;
}

LRESULT CALLBACK DeferredCall::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_TIMER || wparam != timer_id) return DefWindowProcW(window, message, wparam, lparam);
  KillTimer(window, timer_id);
  auto* self = reinterpret_cast<DeferredCall*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // A timer message already queued when the call was cancelled finds nothing pending.
  if (!self || !self->pending_) return 0;
  self->pending_ = false;
  self->call_();
  return 0;
}

}  // namespace mirvo::win32
