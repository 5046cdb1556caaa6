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
  testing::FakeWindow window(recorder, "main");
  using Kind = shell::WindowEventKind;
  for (Kind kind : {Kind::moved, Kind::resized, Kind::focused, Kind::unfocused, Kind::scale_changed,
                    Kind::theme_changed, Kind::drag_drop, Kind::destroyed}) {
    shell::WindowEvent event{kind};
    handle_window_event(window, event);
    EXPECT_FALSE(event.close_prevented);
  }
  EXPECT_TRUE(recorder.log.empty());

  recorder.failing = {"hide"};
  shell::WindowEvent close{Kind::close_requested};
  handle_window_event(window, close);
  EXPECT_TRUE(close.close_prevented);
  EXPECT_EQ(recorder.log, std::vector<std::string>{"hide"});
}

}  // namespace
}  // namespace mirvo
