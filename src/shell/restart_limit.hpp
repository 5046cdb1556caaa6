#pragma once
// How often something that keeps dying is started again: a web view after its
// browser process went away (Windows), the service's page after its web
// process crashed or hung (both platforms). Without a limit a process that dies
// right after each start would be started forever; past it the window stays as
// it is until a later minute or the user's next step.
#include <chrono>
#include <cstddef>
#include <deque>

namespace mirvo::shell {

class RestartLimit {
 public:
  static constexpr std::size_t restarts_per_window = 3;
  static constexpr std::chrono::minutes window{1};

  // Counts a restart at `now` (a monotonic clock's reading) unless the last
  // minute already holds its share of them; a refused one is not counted.
  [[nodiscard]] bool allow(std::chrono::steady_clock::time_point now);

 private:
  std::deque<std::chrono::steady_clock::time_point> recent_;
};

}  // namespace mirvo::shell
