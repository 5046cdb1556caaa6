#include "shell/restart_limit.hpp"

#include <gtest/gtest.h>

namespace mirvo::shell {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::steady_clock::time_point start{};

TEST(RestartLimit, RefusesTheFourthRestartWithinAMinute) {
  RestartLimit limit;
  EXPECT_TRUE(limit.allow(start));
  EXPECT_TRUE(limit.allow(start + 10s));
  EXPECT_TRUE(limit.allow(start + 20s));
  EXPECT_FALSE(limit.allow(start + 30s));
  // A refused restart is not counted: it does not push the next one further away.
  EXPECT_FALSE(limit.allow(start + 59s));
  EXPECT_TRUE(limit.allow(start + 60s));
  EXPECT_FALSE(limit.allow(start + 65s));
  EXPECT_TRUE(limit.allow(start + 70s));
}

// The window slides: each restart frees its place exactly a minute after it.
TEST(RestartLimit, AllowsAgainOnceTheOldestRestartIsAMinuteOld) {
  RestartLimit limit;
  ASSERT_TRUE(limit.allow(start));
  ASSERT_TRUE(limit.allow(start + 20s));
  ASSERT_TRUE(limit.allow(start + 20s));
  EXPECT_FALSE(limit.allow(start + 59s));
  EXPECT_TRUE(limit.allow(start + 60s));  // the first restart is a minute old
  EXPECT_FALSE(limit.allow(start + 60s));
  EXPECT_TRUE(limit.allow(start + 80s));  // both restarts at 20 s are a minute old
  EXPECT_TRUE(limit.allow(start + 80s));
  EXPECT_FALSE(limit.allow(start + 80s));
}

}  // namespace
}  // namespace mirvo::shell
