#include "app/single_instance.hpp"

#include <gtest/gtest.h>

#include "app/fake_platform.hpp"
#include "app/launch_message.hpp"
#include "app/program.hpp"

namespace mirvo {
namespace {

using namespace std::chrono_literals;
using testing::FakePlatform;

class SingleInstanceTest : public ::testing::Test {
 protected:
  LaunchRole coordinate() {
    return coordinate_single_instance(platform.channel, platform.shell(), program, "C:\\work", args);
  }
  void make_main_window() {
    ASSERT_TRUE(platform.shell().create_window({.label = "main"}));
    platform.recorder.log.clear();
  }

  FakePlatform platform;
  std::shared_ptr<Program> program = std::make_shared<Program>("https://mirvo.tovrel.ru/#chat");
  std::vector<std::string> args{"C:\\m.exe", "--minimized"};
};

TEST_F(SingleInstanceTest, FirstCopyListensAndEveryAcceptedMessageShowsTheWindow) {
  EXPECT_EQ(coordinate(), LaunchRole::first_copy);
  ASSERT_TRUE(platform.channel.listener);

  // A message that arrives before the window exists shows nothing.
  platform.channel.listener(1543, encode_launch_message("d", args));
  make_main_window();

  const std::vector<std::string> show{"unminimize", "show", "set_focus"};
  platform.channel.listener(1543, encode_launch_message("d", args));
  EXPECT_EQ(platform.recorder.log, show);
  platform.recorder.log.clear();
  platform.channel.listener(1542, std::vector<std::uint8_t>{'d', '|', 'x'});
  EXPECT_EQ(platform.recorder.log, show);
  platform.recorder.log.clear();
  platform.channel.listener(9, std::vector<std::uint8_t>{'d'});
  EXPECT_TRUE(platform.recorder.log.empty());
}

TEST_F(SingleInstanceTest, ExitRequestEndsTheProgramWhetherOrNotTheWindowExists) {
  ASSERT_EQ(coordinate(), LaunchRole::first_copy);
  platform.recorder.log.clear();
  platform.channel.listener(exit_request_tag, {});
  EXPECT_EQ(platform.recorder.log, (std::vector<std::string>{"exit 0"}));

  make_main_window();
  platform.fake_shell().fake_window()->current_placement =
      shell::WindowPlacement{.position = shell::PixelPoint{10, 20}, .width = 900, .height = 650, .dpi = 96};
  // A payload changes nothing, and the window is not shown on the way out;
  // where it stands is saved, as the tray's quit saves it.
  platform.channel.listener(exit_request_tag, std::vector<std::uint8_t>{'d', 0, 'x'});
  EXPECT_EQ(platform.recorder.log, (std::vector<std::string>{"exit 0"}));
  EXPECT_EQ(platform.fake_shell().fake_settings().values.at("MainWindow"),
            "x=10 y=20 width=900 height=650 dpi=96 maximized=0");
}

TEST_F(SingleInstanceTest, SecondCopyForwardsItsLaunch) {
  platform.channel.first = false;
  platform.channel.found_on_attempt = 3;
  EXPECT_EQ(coordinate(), LaunchRole::second_copy);
  EXPECT_EQ(platform.channel.waits, (std::vector<std::chrono::milliseconds>{25ms, 25ms}));
  EXPECT_EQ(platform.recorder.log, (std::vector<std::string>{"claim", "allow_foreground", "send 1543 10000"}));
  EXPECT_EQ(platform.channel.sent, encode_launch_message("C:\\work", args));
  EXPECT_FALSE(platform.channel.listener);
}

TEST_F(SingleInstanceTest, SecondCopyGivesUpAfterFortyAttemptsWithoutSending) {
  platform.channel.first = false;
  EXPECT_EQ(coordinate(), LaunchRole::second_copy);
  EXPECT_EQ(platform.channel.find_attempts, 40);
  EXPECT_EQ(platform.channel.waits.size(), 40u);
  EXPECT_EQ(platform.recorder.log, std::vector<std::string>{"claim"});
}

}  // namespace
}  // namespace mirvo
