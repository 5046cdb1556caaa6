// The shell's one-shot timer on the UI thread's message loop: a Win32 timer
// exists only while armed.
#pragma once

#include <windows.h>

#include "shell/shell.hpp"
#include "shell/win32/monotonic_clock.hpp"

namespace mirvo::win32 {

class Win32Timer final : public shell::Timer {
 public:
  Win32Timer() = default;
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;
  ~Win32Timer() override { cancel(); }

  void arm(std::chrono::milliseconds delay, std::function<void()> fire) override;
  void cancel() override;
  std::chrono::steady_clock::time_point now() const override { return monotonic_now(); }

 private:
  static void CALLBACK on_timer(HWND, UINT, UINT_PTR id, DWORD);

  UINT_PTR id_ = 0;
  std::function<void()> fire_;
};

}  // namespace mirvo::win32
