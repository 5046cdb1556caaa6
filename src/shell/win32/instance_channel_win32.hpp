// One copy per session: a named mutex says who is first, and the first copy's
// zero-size message window receives WM_COPYDATA launch messages.
#pragma once

#include <windows.h>

#include <string>

#include "shell/shell.hpp"
#include "shell/win32/forwarding_window.hpp"
#include "shell/win32/handles.hpp"

namespace mirvo::win32 {

class Win32InstanceChannel final : public shell::InstanceChannel {
 public:
  // Object names are the identifier followed by "-sim", "-sic" and "-siw".
  explicit Win32InstanceChannel(std::string_view identifier);

  bool claim() override;
  void listen(shell::LaunchMessageHandler handler) override;
  bool find_first_copy() override;
  void wait(std::chrono::milliseconds duration) override;
  void allow_first_copy_foreground() override;
  void send(std::uint64_t tag, std::span<const std::uint8_t> payload, std::chrono::milliseconds timeout) override;

  // The first step of exiting: the listener window goes, so that no launch is
  // answered while the program takes itself apart. The mutex stays.
  void stop_listening();
  // Exit-time clean-up: releases and closes the mutex, then destroys the window.
  void release();

 private:
  std::wstring mutex_name_;
  std::wstring class_name_;
  std::wstring window_title_;
  // Held by the first copy. A second copy leaves its handle to the end of the process.
  UniqueHandle mutex_;
  bool owns_mutex_ = false;
  ForwardingWindow window_;
  HWND first_copy_ = nullptr;
};

}  // namespace mirvo::win32
