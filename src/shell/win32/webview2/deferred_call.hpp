#pragma once
// Runs a function on a later turn of the UI thread's message loop, outside
// whatever event handler asked for it. The call belongs to a message-only
// window of its own, so a pending call dies with its owner and no lookup
// from timer to owner is needed.
#include <windows.h>

#include <functional>

#include "shell/win32/forwarding_window.hpp"

namespace mirvo::win32 {

class DeferredCall {
 public:
  explicit DeferredCall(std::function<void()> call);
  DeferredCall(const DeferredCall&) = delete;
  DeferredCall& operator=(const DeferredCall&) = delete;
  ~DeferredCall();

  // Asks for one call; asking again while one is pending changes nothing.
  void schedule();
  void cancel();

 private:
  LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  std::function<void()> call_;
  ForwardingWindow window_;
  bool pending_ = false;
};

}  // namespace mirvo::win32
