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

}  // namespace
}  // namespace mirvo
