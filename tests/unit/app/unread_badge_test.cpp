#include "app/unread_badge.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"

namespace mirvo {
namespace {

using testing::FakeShell;
using testing::Recorder;

TEST(RussianPlural, FollowsTheLastTwoDigits) {
  struct Case {
    std::uint64_t n;
    RussianPlural form;
  };
  const Case cases[] = {
      {0, RussianPlural::many},    {1, RussianPlural::one},     {2, RussianPlural::few},
      {4, RussianPlural::few},     {5, RussianPlural::many},    {10, RussianPlural::many},
      {11, RussianPlural::many},   {12, RussianPlural::many},   {14, RussianPlural::many},
      {15, RussianPlural::many},   {20, RussianPlural::many},   {21, RussianPlural::one},
      {22, RussianPlural::few},    {24, RussianPlural::few},    {25, RussianPlural::many},
      {101, RussianPlural::one},   {111, RussianPlural::many},  {112, RussianPlural::many},
      {122, RussianPlural::few},   {1001, RussianPlural::one},  {1011, RussianPlural::many},
      {1000000, RussianPlural::many},
  };
  for (const Case& c : cases) EXPECT_EQ(russian_plural(c.n), c.form) << c.n;
}

TEST(UnreadTooltip, NamesTheCountInTheRightForm) {
  struct Case {
    UnreadCount count;
    const char* tooltip;
    const char* label;
  };
  const Case cases[] = {
      {{}, "Mirvo", "0"},
      {{.value = 1}, "Mirvo: 1 непрочитанное сообщение", "1"},
      {{.value = 3}, "Mirvo: 3 непрочитанных сообщения", "3"},
      {{.value = 5}, "Mirvo: 5 непрочитанных сообщений", "5"},
      {{.value = 11}, "Mirvo: 11 непрочитанных сообщений", "11"},
      {{.value = 21}, "Mirvo: 21 непрочитанное сообщение", "21"},
      {{.value = 22}, "Mirvo: 22 непрочитанных сообщения", "22"},
      {{.value = 112}, "Mirvo: 112 непрочитанных сообщений", "99+"},
      {{.value = 99, .or_more = true}, "Mirvo: 99+ непрочитанных сообщений", "99+"},
      {{.value = 1, .or_more = true}, "Mirvo: 1+ непрочитанных сообщений", "1+"},
      {{.flag = true}, "Mirvo: есть непрочитанные сообщения", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unread_tooltip(c.count), c.tooltip) << c.tooltip;
    EXPECT_EQ(badge_label(c.count), c.label) << c.tooltip;
  }
}

TEST(UnreadCountInTitle, ReadsOnlyALeadingNumberInBrackets) {
  struct Case {
    const char* title;
    std::optional<UnreadCount> count;
  };
  const Case cases[] = {
      {"(3) Mirvo", UnreadCount{.value = 3}},
      {"(0) Mirvo", UnreadCount{}},
      {"(12)", UnreadCount{.value = 12}},
      {"(99+) Mirvo", UnreadCount{.value = 99, .or_more = true}},
      {"(123456789012345) x", UnreadCount{.value = 123456789012345}},
      {"(1234567890123456) x", std::nullopt},  // longer than any real count
      {"Mirvo", std::nullopt},
      {"", std::nullopt},
      {" (3) Mirvo", std::nullopt},
      {"Mirvo (3)", std::nullopt},
      {"() Mirvo", std::nullopt},
      {"(+) Mirvo", std::nullopt},
      {"(3x) Mirvo", std::nullopt},
      {"(-3) Mirvo", std::nullopt},
      {"(3)Mirvo", std::nullopt},
      {"(3", std::nullopt},
      {"(３) Mirvo", std::nullopt},  // full-width digit
  };
  for (const Case& c : cases) EXPECT_EQ(unread_count_in_title(c.title), c.count) << c.title;
}

class IndicatorTest : public ::testing::Test {
 protected:
  std::vector<std::string> descriptions() const {
    std::vector<std::string> out;
    for (const auto& badge : shell.badges) out.push_back(badge.description);
    return out;
  }

  Recorder recorder;
  FakeShell shell{recorder};
  UnreadIndicator indicator;
};

TEST_F(IndicatorTest, TheTitleCountsUntilThePageUsesTheBadge) {
  indicator.title_changed("Mirvo", shell);  // nothing unread and nothing shown yet: no call
  indicator.title_changed("(2) Mirvo", shell);
  indicator.title_changed("(2) Чат", shell);  // the same count: no new call
  indicator.badge_set({.value = 5}, shell);
  indicator.title_changed("(7) Mirvo", shell);  // ignored from now on
  indicator.badge_set({}, shell);
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Mirvo: 2 непрочитанных сообщения",
                                                      "Mirvo: 5 непрочитанных сообщений", "Mirvo"}));
  ASSERT_EQ(shell.badges.size(), 3u);
  EXPECT_TRUE(shell.badges[1].shown);
  EXPECT_EQ(shell.badges[1].count, 5u);
  EXPECT_EQ(shell.badges[1].label, "5");
  EXPECT_FALSE(shell.badges[2].shown);  // zero clears
  EXPECT_EQ(shell.badges[2].count, 0u);
}

TEST_F(IndicatorTest, ACountTheDesktopRefusedIsTriedAgain) {
  recorder.failing = {"show_unread_badge Mirvo: 4 непрочитанных сообщения"};
  indicator.badge_set({.value = 4}, shell);
  recorder.failing.clear();
  indicator.badge_set({.value = 4}, shell);
  EXPECT_EQ(shell.badges.size(), 1u);
  EXPECT_EQ(indicator.shown(), UnreadCount{.value = 4});
}

TEST_F(IndicatorTest, TheBadgeCommandTakesOneWholeCountOrNull) {
  struct Case {
    const char* args;
    std::optional<UnreadCount> shown;  // nothing: refused
  };
  const Case cases[] = {
      {R"({"count":3})", UnreadCount{.value = 3}},
      {R"({"count":0})", UnreadCount{}},
      {R"({"count":null})", UnreadCount{.flag = true}},
      {R"({"count":9007199254740991})", UnreadCount{.value = 9007199254740991}},
      {R"({"count":9007199254740992})", std::nullopt},
      {R"({"count":-1})", std::nullopt},
      {R"({"count":2.5})", std::nullopt},
      {R"({"count":"3"})", std::nullopt},
      {R"({"count":true})", std::nullopt},
      {R"({"count":[3]})", std::nullopt},
      {R"({"count":3,"extra":1})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([3])", std::nullopt},
      {R"(not json)", std::nullopt},
  };
  for (const Case& c : cases) {
    UnreadIndicator fresh;
    // Something is shown beforehand, so that a clear shows up as a change.
    fresh.badge_set({.value = 1}, shell);
    const auto reply = run_badge_command(fresh, shell, c.args);
    if (c.shown) {
      EXPECT_EQ(reply, std::string("null")) << c.args;
      EXPECT_EQ(fresh.shown(), *c.shown) << c.args;
    } else {
      EXPECT_EQ(reply, std::unexpected(std::string("Command plugin:badge|set not allowed by ACL"))) << c.args;
      EXPECT_EQ(fresh.shown(), UnreadCount{.value = 1}) << c.args;
    }
  }
}

TEST(BadgeScript, NamesTheServiceHostAsAStringLiteral) {
  const std::string script = badge_script("mirvo.tovrel.ru");
  EXPECT_NE(script.find(R"(location.hostname !== "mirvo.tovrel.ru")"), std::string::npos);
  // A host never breaks out of its literal.
  EXPECT_NE(badge_script(R"(a"b\c)").find(R"("a\"b\\c")"), std::string::npos);
}

}  // namespace
}  // namespace mirvo
