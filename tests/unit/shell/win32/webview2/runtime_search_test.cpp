#include "shell/win32/webview2/runtime_search.hpp"

#include <gtest/gtest.h>

namespace mirvo::webview2 {
namespace {

TEST(RuntimeVersion, ParsesOnlyFourDecimalParts) {
  EXPECT_EQ(parse_runtime_version("145.0.3800.47"), (RuntimeVersion{{145, 0, 3800, 47}}));
  for (const char* bad : {"", "145.0.3800", "145.0.3800.47.1", "145..3800.47", "145.0.3800.47 beta", "a.b.c.d",
                          "1.2.3.", ".1.2.3", "1.2.3.9999999999"}) {
    EXPECT_FALSE(parse_runtime_version(bad)) << bad;
  }
}

TEST(RuntimeVersion, ComparesComponentWiseAgainstTheMinimum) {
  struct Case {
    const char* version;
    bool accepted;
  };
  for (const Case& c : {Case{"86.0.616.0", true}, Case{"86.0.615.99", false}, Case{"86.1.0.0", true},
                        Case{"85.999.9999.9999", false}, Case{"145.0.3800.47", true}, Case{"100.0.0.0", true}}) {
    EXPECT_EQ(*parse_runtime_version(c.version) >= minimum_runtime_version, c.accepted) << c.version;
  }
}

TEST(RuntimeVersion, ComesFromTheFolderName) {
  EXPECT_EQ(version_of_runtime_folder("C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91\\"),
            (RuntimeVersion{{120, 0, 2210, 91}}));
  EXPECT_FALSE(version_of_runtime_folder("C:\\EdgeWebView\\Application"));
}

ChannelOverrides overrides(std::optional<std::string> channels, std::optional<std::string> kind,
                           std::optional<std::string> preference) {
  return ChannelOverrides{std::move(channels), std::move(kind), std::move(preference)};
}

TEST(ChannelSearch, OrderFollowsTheOverrides) {
  using enum ReleaseChannel;
  const auto none = std::nullopt;
  struct Case {
    ChannelOverrides overrides;
    std::vector<ReleaseChannel> order;
  };
  const Case cases[] = {
      {overrides(none, none, none), {stable, beta, dev, canary}},
      {overrides(none, "1", none), {canary, dev, beta, stable}},
      {overrides(none, none, "1"), {canary, dev, beta, stable}},
      // The search kind, when set, replaces the older preference.
      {overrides(none, "0", "1"), {stable, beta, dev, canary}},
      {overrides("0,2", none, none), {stable, dev}},
      {overrides(" 3 , 1", "1", none), {canary, beta}},
      // Entries that are not channel numbers count as the stable channel.
      {overrides("7,x,2", none, none), {stable, dev}},
      {overrides("", none, none), {stable}},
  };
  for (const Case& c : cases) EXPECT_EQ(channel_search_order(c.overrides), c.order);
}

}  // namespace
}  // namespace mirvo::webview2
