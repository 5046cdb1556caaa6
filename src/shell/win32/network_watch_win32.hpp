// Follows the Network List Manager and reports when the machine's
// connectivity changes to anything but "disconnected", so that a failed load
// can be tried again at once. The events arrive through COM on the UI thread's
// apartment; nothing runs while nothing changes.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <ocidl.h>

#include "shell/shell.hpp"
#include "shell/win32/webview2/com_ptr.hpp"

namespace mirvo::win32 {

class NetworkWatch {
 public:
  // Needs the UI thread's single-threaded apartment. An error when the system
  // offers no Network List Manager; the program then retries on its timer only.
  static shell::Result<std::unique_ptr<NetworkWatch>> start(std::function<void()> available);
  ~NetworkWatch();
  NetworkWatch(const NetworkWatch&) = delete;
  NetworkWatch& operator=(const NetworkWatch&) = delete;

 private:
  NetworkWatch(webview2::ComPtr<IConnectionPoint> point, unsigned long cookie)
      : point_(std::move(point)), cookie_(cookie) {}

  webview2::ComPtr<IConnectionPoint> point_;
  unsigned long cookie_;
};

}  // namespace mirvo::win32
