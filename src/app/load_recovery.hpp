// The rules of recovering the service's page: which ends of a load are worth
// another try, how long to wait before each, and how often a page whose
// process keeps dying is reloaded. Plain values in, plain values out.
#pragma once

#include <chrono>
#include <deque>
#include <functional>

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

// At most `reloads` reloads within any `period`.
class ReloadLimit {
 public:
  explicit ReloadLimit(int reloads = 3, std::chrono::seconds period = std::chrono::seconds(60));
  // Counts the reload when allowed.
  bool allow(RecoveryClock::time_point now);

 private:
  int reloads_;
  std::chrono::seconds period_;
  std::deque<RecoveryClock::time_point> recent_;
};

}  // namespace mirvo
