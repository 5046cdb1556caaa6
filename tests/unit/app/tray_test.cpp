#include "app/tray.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"
#include "app/program.hpp"

namespace mirvo {
namespace {

using testing::FakeShell;
using testing::Recorder;
using Log = std::vector<std::string>;

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shell.create_window({.label = "main"}));
    recorder.log.clear();
  }
  void create() {
    ASSERT_TRUE(create_tray(shell, program));
    recorder.log.clear();
  }
  void choose(const std::string& id) { shell.tray->on_menu_event(shell, {id}); }

  Recorder recorder;
  FakeShell shell{recorder};
  std::shared_ptr<Program> program = std::make_shared<Program>("https://mirvo.tovrel.ru/#chat");
};

TEST_F(TrayTest, BuildsTheMenuAndIconFromTheCurrentState) {
  shell.fake_start_with_system().enabled = true;
  shell.icon = shell::RgbaImage{1, 1, {1, 2, 3, 4}};
  ASSERT_TRUE(create_tray(shell, program));
  EXPECT_EQ(recorder.log, (Log{"is_enabled", "create_menu_item open", "create_menu_item autostart",
                               "create_menu_item quit", "create_menu", "create_tray_icon"}));

  EXPECT_EQ(shell.item("open").spec.text, "Открыть Mirvo");
  EXPECT_EQ(shell.item("open").spec.checked, std::nullopt);
  EXPECT_EQ(shell.item("autostart").spec.text, "Запускать вместе с Windows");
  EXPECT_EQ(shell.item("autostart").spec.checked, true);
  EXPECT_EQ(shell.item("quit").spec.text, "Выход");
  for (const auto& [id, item] : shell.items) {
    EXPECT_TRUE(item->spec.enabled) << id;
    EXPECT_FALSE(item->spec.accelerator) << id;
  }

  const auto& tray = *shell.tray;
  EXPECT_EQ(tray.id, "mirvo");
  EXPECT_EQ(tray.tooltip, "Mirvo");
  ASSERT_TRUE(tray.icon);
  EXPECT_EQ(tray.icon->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(tray.menu_on_left_click);
  EXPECT_TRUE(tray.menu_on_right_click);
  const auto& menu = static_cast<const testing::FakeMenu&>(*tray.menu);
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0]->id(), "open");
  EXPECT_EQ(menu.items[1]->id(), "autostart");
  EXPECT_EQ(menu.items[2]->id(), "quit");
}

TEST_F(TrayTest, LinuxNamesTheLogOnAndAFailingReadStartsUnchecked) {
  recorder.failing = {"is_enabled"};
  shell.fake_start_with_system().start_occasion = shell::StartOccasion::session_log_in;
  ASSERT_TRUE(create_tray(shell, program));
  EXPECT_EQ(shell.item("autostart").spec.text, "Запускать при входе в систему");
  EXPECT_EQ(shell.item("autostart").spec.checked, false);
  EXPECT_FALSE(shell.tray->icon);
}

TEST_F(TrayTest, CreationFailuresAreReturned) {
  for (const char* step : {"create_menu_item open", "create_menu_item autostart", "create_menu_item quit",
                           "create_menu", "create_tray_icon"}) {
    recorder.failing = {step};
    auto result = create_tray(shell, program);
    ASSERT_FALSE(result) << step;
    EXPECT_EQ(result.error().message, std::string(step) + " failed");
  }
}

TEST_F(TrayTest, OnlyALeftButtonReleaseShowsTheWindow) {
  create();
  using K = shell::TrayEventKind;
  using B = shell::MouseButton;
  using S = shell::ButtonState;
  struct Case {
    shell::TrayEvent event;
    bool shows;
  };
  const Case cases[] = {
      {{K::click, "mirvo", B::left, S::up}, true},   {{K::click, "mirvo", B::left, S::down}, false},
      {{K::click, "mirvo", B::right, S::up}, false}, {{K::click, "mirvo", B::middle, S::up}, false},
      {{K::double_click, "mirvo", B::left}, false},  {{K::enter}, false},
      {{K::move}, false},                             {{K::leave}, false},
  };
  for (const Case& c : cases) {
    recorder.log.clear();
    shell.tray->on_tray_event(shell, c.event);
    EXPECT_EQ(recorder.log, (c.shows ? Log{"unminimize", "show", "set_focus"} : Log{}));
  }
}

TEST_F(TrayTest, MenuOpenShowsAndQuitExitsWithZero) {
  create();
  choose("open");
  EXPECT_EQ(recorder.log, (Log{"unminimize", "show", "set_focus"}));
  recorder.log.clear();
  choose("unknown");
  EXPECT_TRUE(recorder.log.empty());
  choose("quit");
  EXPECT_EQ(recorder.log, Log{"exit 0"});
}

TEST_F(TrayTest, QuitRemembersTheMainWindowFirst) {
  create();
  shell.fake_window()->current_placement = shell::WindowPlacement{.width = 900, .height = 700, .dpi = 96,
                                                                  .maximized = true};
  choose("quit");
  EXPECT_EQ(shell.fake_settings().values.at("MainWindow"), "width=900 height=700 dpi=96 maximized=1");
  EXPECT_EQ(recorder.log, Log{"exit 0"});
}

TEST_F(TrayTest, AutostartTogglesTheStateItReadsAndShowsTheStateReadBack) {
  create();
  choose("autostart");
  EXPECT_EQ(recorder.log, (Log{"is_enabled", "enable", "is_enabled", "set_checked true"}));
  recorder.log.clear();
  choose("autostart");
  EXPECT_EQ(recorder.log, (Log{"is_enabled", "disable", "is_enabled", "set_checked false"}));

  // The setting changed behind the program's back: the click acts on the real state.
  shell.fake_start_with_system().enabled = true;
  recorder.log.clear();
  choose("autostart");
  EXPECT_EQ(recorder.log, (Log{"is_enabled", "disable", "is_enabled", "set_checked false"}));
}

TEST_F(TrayTest, AutostartFailuresAreDroppedAndTheMarkFollowsTheRealState) {
  create();
  recorder.failing = {"enable", "set_checked false"};
  choose("autostart");
  EXPECT_EQ(recorder.log, (Log{"is_enabled", "enable", "is_enabled", "set_checked false"}));

  // A failing first read counts as "off"; a failing read-back unchecks.
  shell.fake_start_with_system().enabled = true;
  recorder.failing = {"is_enabled"};
  recorder.log.clear();
  choose("autostart");
  EXPECT_EQ(recorder.log, (Log{"is_enabled", "enable", "is_enabled", "set_checked false"}));
  EXPECT_EQ(shell.item("autostart").spec.checked, false);
}

}  // namespace
}  // namespace mirvo
