#include "shell/restart_limit.hpp"

#include <algorithm>

namespace mirvo::shell {

bool RestartLimit::try_restart() {
  const auto now = clock_();
  std::erase_if(recent_, [now](auto at) { return now - at >= window; });
  if (recent_.size() >= restarts_per_window) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace mirvo::shell
