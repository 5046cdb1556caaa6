#include "app/window_visibility.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"

namespace mirvo {
namespace {

using testing::FakeShell;
using testing::Recorder;

TEST(ShowMainWindow, RestoresShowsAndFocusesInThatOrderEvenWhenStepsFail) {
  Recorder recorder;
  FakeShell shell(recorder);
  show_main_window(shell);  // no window yet: nothing happens
  EXPECT_TRUE(recorder.log.empty());

  ASSERT_TRUE(shell.create_window({.label = "main"}));
  recorder.log.clear();
  recorder.failing = {"unminimize", "show"};
  show_main_window(shell);
  show_main_window(shell);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"unminimize", "show", "set_focus", "unminimize", "show", "set_focus"}));
}

TEST(ShowMainWindow, LooksOnlyForTheWindowMain) {
  Recorder recorder;
  FakeShell shell(recorder);
  ASSERT_TRUE(shell.create_window({.label = "other"}));
  recorder.log.clear();
  show_main_window(shell);
  EXPECT_TRUE(recorder.log.empty());
}

TEST(WindowEvents, CloseRequestsHideInsteadAndOtherEventsAreIgnored) {
  Recorder recorder;
  FakeShell shell(recorder);
  testing::FakeWindow window(recorder, "main");
  window.current_placement = shell::WindowPlacement{.width = 900, .height = 700, .dpi = 96};
  using Kind = shell::WindowEventKind;
  for (Kind kind : {Kind::moved, Kind::resized, Kind::focused, Kind::unfocused, Kind::scale_changed,
                    Kind::theme_changed, Kind::drag_drop, Kind::destroyed}) {
    shell::WindowEvent event{kind};
    handle_window_event(shell, window, event);
    EXPECT_FALSE(event.close_prevented);
  }
  EXPECT_TRUE(recorder.log.empty());
  EXPECT_TRUE(shell.fake_settings().values.empty());

  recorder.failing = {"hide"};
  shell::WindowEvent close{Kind::close_requested};
  handle_window_event(shell, window, close);
  EXPECT_TRUE(close.close_prevented);
  EXPECT_EQ(recorder.log, std::vector<std::string>{"hide"});
  EXPECT_EQ(shell.fake_settings().values.at("MainWindow"), "width=900 height=700 dpi=96 maximized=0");
}

TEST(WindowEvents, HidingSavesOnlyWhatTheMainWindowReports) {
  Recorder recorder;
  FakeShell shell(recorder);
  testing::FakeWindow unknown(recorder, "main");  // its platform cannot say where it is
  testing::FakeWindow other(recorder, "other");
  other.current_placement = shell::WindowPlacement{.width = 900, .height = 700, .dpi = 96};
  for (testing::FakeWindow* window : {&unknown, &other}) {
    shell::WindowEvent close{shell::WindowEventKind::close_requested};
    handle_window_event(shell, *window, close);
  }
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"hide", "hide"}));
  EXPECT_TRUE(shell.fake_settings().values.empty());
}

TEST(WindowEvents, WithoutATrayCloseMinimizesAndTheTrayBringsHidingBack) {
  Recorder recorder;
  FakeShell shell(recorder);
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  shell::Window& window = *shell.find_window("main");
  recorder.log.clear();
  shell.tray_placed = false;
  shell::WindowEvent close{shell::WindowEventKind::close_requested};
  handle_window_event(shell, window, close);
  EXPECT_TRUE(close.close_prevented);
  shell.tray_placed = true;  // a watcher took the icon
  shell::WindowEvent again{shell::WindowEventKind::close_requested};
  handle_window_event(shell, window, again);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"minimize", "hide"}));
}

TEST(WindowEvents, AHiddenWindowComesToTheTaskbarWhenThereIsNoTray) {
  Recorder recorder;
  FakeShell shell(recorder);
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  recorder.log.clear();
  note_main_window_hidden();  // a --minimized start
  bring_back_without_tray(shell);
  bring_back_without_tray(shell);  // once only: it is no longer hidden
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"minimize", "show"}));

  // Shown by the user, then the tray goes away: nothing to bring back.
  recorder.log.clear();
  note_main_window_hidden();
  show_main_window(shell);
  recorder.log.clear();
  bring_back_without_tray(shell);
  EXPECT_TRUE(recorder.log.empty());
}

}  // namespace
}  // namespace mirvo
