// The rules of recovering the service's page: which ends of a load are worth
// another try, how long to wait before each, and how often a page whose
// process keeps dying is reloaded. Plain values in, plain values out.
#pragma once

#include <chrono>
#include <functional>

#include "shell/restart_limit.hpp"
#include "shell/shell.hpp"

namespace mirvo {

using RecoveryClock = std::chrono::steady_clock;

// True when `event` left the window without the service's page for a reason
// that may pass by itself: no network, or the service answering 502, 503 or
// 504. A refused, cancelled or certificate failure, and any page that arrived
// (a 4xx page is the service's answer), stay as they are.
bool is_retried(const shell::PageEvent& event);

// Waits of 2 s, 4 s, 8 s ... at most 60 s between tries, each lengthened by
// up to a tenth so that many copies do not knock at the same moment.
class RetrySchedule {
 public:
  // `jitter` yields numbers in [0, 1).
  explicit RetrySchedule(std::function<double()> jitter);
  std::chrono::milliseconds next_wait();
  void reset() { tries_ = 0; }

 private:
  std::function<double()> jitter_;
  int tries_ = 0;
};

// A page whose process keeps dying is reloaded by the same rule as a web view
// whose browser keeps dying: three times in any minute.
using ReloadLimit = shell::RestartLimit;

}  // namespace mirvo
