/*
 * Counts restarts in a sliding one-minute window and refuses a fourth within it.
 */
#include "shell/restart_limit.hpp"

namespace mirvo::shell {

bool RestartLimit::allow(std::chrono::steady_clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= window) recent_.pop_front();
  if (recent_.size() >= restarts_per_window) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace mirvo::shell
