/*
 * Tests create_main_window on a FakePlatform. It builds the window description from the service
 * address, the saved placement and the start-minimized flag, and hands that description to the
 * shell. The tests then call the handlers stored in the description: the title handler, the
 * navigation rule and the late web-view failure. They check the effects through the fake shell's
 * badges, its URL opener and thrown FatalExit values.
 */
#include "app/main_window.hpp"

#include <gtest/gtest.h>

#include "app/fake_platform.hpp"
#include "app/program.hpp"
#include "app/unread_badge.hpp"

namespace mirvo {
namespace {

using testing::FakePlatform;

// Each call builds a new Program, so no unread count or other state carries over between tests.
std::shared_ptr<Program> fresh_program() { return std::make_shared<Program>("https://mirvo.tovrel.ru/#chat"); }

// The length check pins the exact text of the script, including every space.
TEST(PageMarker, IsTheExactScriptForEachPlatform) {
  const std::string windows = page_marker_script("windows");
  EXPECT_EQ(windows, "window.__MIRVO_DESKTOP__ = Object.freeze({ platform: 'windows', version: '1.0.0' });");
  EXPECT_EQ(windows.size(), 84u);
  EXPECT_EQ(page_marker_script("linux"),
            "window.__MIRVO_DESKTOP__ = Object.freeze({ platform: 'linux', version: '1.0.0' });");
}

// A mixed-case host comes back lowercased in the stored URL. Starting minimized only makes the
// window invisible. Every other field stays the same.
TEST(MainWindow, DescribesTheServiceWindow) {
  for (bool minimized : {false, true}) {
    FakePlatform platform;
    ASSERT_TRUE(
        create_main_window(platform, platform.shell(), fresh_program(), "https://Mirvo.Tovrel.RU/#chat", minimized));
    const auto& d = *platform.fake_shell().window_description;
    EXPECT_EQ(d.label, "main");
    EXPECT_EQ(d.url.href(), "https://mirvo.tovrel.ru/#chat");
    EXPECT_EQ(d.title, "Mirvo");
    EXPECT_EQ(d.inner_size.width, 1200);
    EXPECT_EQ(d.inner_size.height, 800);
    ASSERT_TRUE(d.min_inner_size);
    EXPECT_EQ(d.min_inner_size->width, 380);
    EXPECT_EQ(d.min_inner_size->height, 520);
    EXPECT_TRUE(d.centered);
    EXPECT_EQ(d.visible, !minimized);
    EXPECT_EQ(d.initialization_scripts,
              (std::vector<std::string>{page_marker_script("windows"), badge_script("mirvo.tovrel.ru")}));
  }
}

// The saved text lists key=value pairs. It is used only when it is complete and lies on a monitor.
// If not, the placement is nullopt and the window opens at the default size.
TEST(MainWindow, OpensWhereItWasRememberedOrAsTheDefaultWindow) {
  struct Case {
    const char* name;
    std::optional<std::string> saved;
    std::optional<shell::WindowPlacement> expected;
  };
  const std::vector<Case> cases{
      {"first start", std::nullopt, std::nullopt},
      {"remembered", "x=100 y=50 width=900 height=700 dpi=96 maximized=1",
       shell::WindowPlacement{.position = shell::PixelPoint{100, 50}, .width = 900, .height = 700, .dpi = 96,
                              .maximized = true}},
      {"off the monitors", "x=3000 y=50 width=900 height=700 dpi=96 maximized=0", std::nullopt},
      {"corrupt", "x=100 y=50 width=900", std::nullopt},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    // "MainWindow" is the settings name the placement is read from.
    if (c.saved) platform.fake_shell().fake_settings().values["MainWindow"] = *c.saved;
    ASSERT_TRUE(
        create_main_window(platform, platform.shell(), fresh_program(), "https://mirvo.tovrel.ru/#chat", false));
    const auto& d = *platform.fake_shell().window_description;
    // Inner size and centering stay at their defaults even when a placement is restored.
    EXPECT_EQ(d.placement, c.expected) << c.name;
    EXPECT_EQ(d.inner_size.width, 1200) << c.name;
    EXPECT_TRUE(d.centered) << c.name;
  }
}

TEST(MainWindow, ThePageGetsTheBadgeAndItsTitleIsRead) {
  FakePlatform platform;
  auto program = fresh_program();
  ASSERT_TRUE(create_main_window(platform, platform.shell(), program, "https://Mirvo.Tovrel.RU/#chat", false));
  const auto& d = *platform.fake_shell().window_description;
  EXPECT_EQ(d.initialization_scripts,
            (std::vector<std::string>{page_marker_script("windows"), badge_script("mirvo.tovrel.ru")}));
  ASSERT_TRUE(d.title_handler);
  // The count in parentheses at the start of the title becomes the unread count and produces
  // exactly one badge.
  d.title_handler("(2) Mirvo");
  EXPECT_EQ(program->unread.shown(), UnreadCount{.value = 2});
  ASSERT_EQ(platform.fake_shell().badges.size(), 1u);
  EXPECT_EQ(platform.fake_shell().badges[0].description, "Mirvo: 2 непрочитанных сообщения");
}

TEST(MainWindow, TheNavigationRuleKeepsTheServiceOriginAndRemembersGestures) {
  FakePlatform platform;
  ASSERT_TRUE(create_main_window(platform, platform.shell(), fresh_program(), "https://mirvo.tovrel.ru/#chat", false));
  const auto& handler = platform.fake_shell().window_description->navigation_handler;
  auto navigation = [](const char* target, std::optional<std::uint64_t> gesture) {
    return shell::Navigation{.address = target, .gesture = gesture};
  };
  // true keeps the navigation in the window. The same host with another port is another origin and
  // is refused.
  EXPECT_TRUE(handler(navigation("https://mirvo.tovrel.ru/chat/1", std::nullopt)));
  EXPECT_FALSE(handler(navigation("https://mirvo.tovrel.ru:8443/", std::nullopt)));
  // The window's one rule remembers the gesture between calls.
  EXPECT_FALSE(handler(navigation("https://example.org/a", 7)));
  EXPECT_FALSE(handler(navigation("https://example.org/b", 7)));
  EXPECT_EQ(platform.fake_shell().fake_opener().opened, std::vector<std::string>{"https://example.org/a"});
}

// An address that fails to parse throws FatalExit before any shell call is made, so the recorder
// log stays empty.
TEST(MainWindow, AnAddressThatDoesNotParseIsFatalBeforeAnythingExists) {
  FakePlatform platform;
  try {
    (void)create_main_window(platform, platform.shell(), fresh_program(), "https://exa mple.org/", false);
    FAIL() << "expected a fatal exit";
  } catch (const testing::FatalExit& fatal) {
    EXPECT_TRUE(fatal.message.starts_with("MIRVO_URL is a valid address: ")) << fatal.message;
    // The message must carry text after its prefix.
    EXPECT_GT(fatal.message.size(), std::string("MIRVO_URL is a valid address: ").size());
  }
  EXPECT_TRUE(platform.recorder.log.empty());
}

TEST(MainWindow, CreationFailureIsReturnedUnchanged) {
  FakePlatform platform;
  // Only the exact call text "create_window main" fails, and Recorder::record returns the error
  // "create_window main failed".
  platform.recorder.failing = {"create_window main"};
  auto result = create_main_window(platform, platform.shell(), fresh_program(), "https://mirvo.tovrel.ru/#chat", false);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "create_window main failed");
}

// A backend that makes the web view after create_window has returned reports
// its failure later; it ends the program as a failed set-up step does.
TEST(MainWindow, ALateWebViewFailureIsASetUpFailure) {
  FakePlatform platform;
  ASSERT_TRUE(create_main_window(platform, platform.shell(), fresh_program(), "https://mirvo.tovrel.ru/#chat", false));
  const auto& failed = platform.fake_shell().window_description->web_view_failed;
  ASSERT_TRUE(failed);
  try {
    // The error text appears unchanged after the set-up prefix in the fatal message.
    failed(shell::Error{"WebView2: creating the environment failed (0x80070005)"});
    FAIL() << "expected a fatal exit";
  } catch (const testing::FatalExit& fatal) {
    EXPECT_EQ(fatal.message, "Failed to setup app: error encountered during setup hook: "
                             "WebView2: creating the environment failed (0x80070005)");
  }
}

}  // namespace
}  // namespace mirvo
