#include "shell/restart_limit.hpp"

#include <gtest/gtest.h>

namespace mirvo::shell {
namespace {

using namespace std::chrono_literals;

struct ManualClock {
  std::chrono::steady_clock::time_point now{};
  RestartLimit::Clock function() {
    return [this] { return now; };
  }
};

TEST(RestartLimit, RefusesTheFourthRestartWithinAMinute) {
  ManualClock clock;
  RestartLimit limit(clock.function());
  for (int restart = 0; restart < 3; ++restart) {
    EXPECT_TRUE(limit.try_restart()) << restart;
    clock.now += 10s;
  }
  EXPECT_FALSE(limit.try_restart());
  // A refused restart is not counted: it does not push the next one further away.
  EXPECT_FALSE(limit.try_restart());
}

// The window slides: each restart frees its place exactly a minute after it.
TEST(RestartLimit, AllowsAgainOnceTheOldestRestartIsAMinuteOld) {
  ManualClock clock;
  RestartLimit limit(clock.function());
  ASSERT_TRUE(limit.try_restart());  // at 0 s
  clock.now += 20s;
  ASSERT_TRUE(limit.try_restart());  // at 20 s
  ASSERT_TRUE(limit.try_restart());  // at 20 s
  clock.now = std::chrono::steady_clock::time_point{} + 59s;
  EXPECT_FALSE(limit.try_restart());
  clock.now += 1s;  // the first restart is a minute old
  EXPECT_TRUE(limit.try_restart());
  EXPECT_FALSE(limit.try_restart());
  clock.now += 20s;  // both restarts at 20 s are a minute old
  EXPECT_TRUE(limit.try_restart());
  EXPECT_TRUE(limit.try_restart());
  EXPECT_FALSE(limit.try_restart());
}

}  // namespace
}  // namespace mirvo::shell
