#include "shell/win32/webview2/deferred_call.hpp"

namespace mirvo::win32 {
namespace {

constexpr wchar_t class_name[] = L"MirvoDeferredCall";
constexpr UINT_PTR timer_id = 1;

}  // namespace

DeferredCall::DeferredCall(std::function<void()> call) : call_(std::move(call)) {
  // Without its window the call never comes, as the timer cannot be set.
  (void)window_.create({.name = class_name}, {.parent = HWND_MESSAGE},
                       [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
                         return handle(window, message, wparam, lparam);
                       });
}

DeferredCall::~DeferredCall() { cancel(); }

// A zero-delay timer rather than a posted message: timers come after input
// and posted messages, so whatever is under way finishes first.
void DeferredCall::schedule() {
  if (pending_ || !window_) return;
  pending_ = SetTimer(window_.handle(), timer_id, 0, nullptr) != 0;
}

void DeferredCall::cancel() {
  if (!pending_) return;
  KillTimer(window_.handle(), timer_id);
  pending_ = false;
}

LRESULT DeferredCall::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_TIMER || wparam != timer_id) return DefWindowProcW(window, message, wparam, lparam);
  KillTimer(window, timer_id);
  // A timer message already queued when the call was cancelled finds nothing pending.
  if (!pending_) return 0;
  pending_ = false;
  call_();
  return 0;
}

}  // namespace mirvo::win32
