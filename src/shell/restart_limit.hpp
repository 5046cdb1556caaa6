#pragma once
// How often a web view may be re-created after its browser process went away.
// A browser that dies again right after each start would otherwise be started
// forever; past the limit the window stays empty until the program restarts.
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace mirvo::shell {

class RestartLimit {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::size_t restarts_per_window = 3;
  static constexpr std::chrono::minutes window{1};

  // `clock` is the backend's monotonic clock.
  explicit RestartLimit(Clock clock) : clock_(std::move(clock)) {}

  // Counts a restart unless the last minute already holds its share of them.
  [[nodiscard]] bool try_restart();

 private:
  Clock clock_;
  std::vector<std::chrono::steady_clock::time_point> recent_;
};

}  // namespace mirvo::shell
