/*
 * Drives show_main_window, handle_window_event and bring_back_without_tray against a FakeShell
 * whose Recorder logs each window operation by name. Names listed in recorder.failing make those
 * operations report failure, so the tests can check that later steps still run. Placements the
 * code saves land in fake_settings().values under "MainWindow". Timers the shell arms are exposed
 * as last_timer and fired by hand, so a delayed save can be observed without waiting.
 */
#include "app/window_visibility.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"
#include "app/program.hpp"
#include "app/window_memory.hpp"

namespace mirvo {
namespace {

using testing::FakeShell;
using testing::Recorder;

TEST(ShowMainWindow, RestoresShowsAndFocusesInThatOrderEvenWhenStepsFail) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  show_main_window(program, shell);  // no window yet: nothing happens
  EXPECT_TRUE(recorder.log.empty());

  ASSERT_TRUE(shell.create_window({.label = "main"}));
  // Clearing here leaves only the calls made by show_main_window in the log.
  recorder.log.clear();
  // Unminimize and show both fail, yet each call logs all three steps. A failed step neither stops
  // the rest nor changes what the next call does.
  recorder.failing = {"unminimize", "show"};
  show_main_window(program, shell);
  show_main_window(program, shell);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"unminimize", "show", "set_focus", "unminimize", "show", "set_focus"}));
}

// A window with any other label is never touched, even when it is the only one.
TEST(ShowMainWindow, LooksOnlyForTheWindowMain) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  ASSERT_TRUE(shell.create_window({.label = "other"}));
  recorder.log.clear();
  show_main_window(program, shell);
  EXPECT_TRUE(recorder.log.empty());
}

TEST(WindowEvents, CloseRequestsHideInsteadAndOtherEventsAreIgnored) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  testing::FakeWindow window(recorder, "main");
  // This placement has no position, so the saved text below carries no x= or y= fields.
  window.current_placement = shell::WindowPlacement{.width = 900, .height = 700, .dpi = 96};
  using Kind = shell::WindowEventKind;
  // None of these kinds, not even destroyed, prevents the close, touches the window or writes
  // settings.
  for (Kind kind : {Kind::focused, Kind::unfocused, Kind::scale_changed, Kind::theme_changed, Kind::drag_drop,
                    Kind::destroyed}) {
    shell::WindowEvent event{kind};
    handle_window_event(program, shell, window, event);
    EXPECT_FALSE(event.close_prevented);
  }
  EXPECT_TRUE(recorder.log.empty());
  EXPECT_TRUE(shell.fake_settings().values.empty());

  // Hide fails, yet the close is still prevented and the placement is still saved. Saving does not
  // depend on hide succeeding.
  recorder.failing = {"hide"};
  shell::WindowEvent close{Kind::close_requested};
  handle_window_event(program, shell, window, close);
  EXPECT_TRUE(close.close_prevented);
  EXPECT_EQ(recorder.log, std::vector<std::string>{"hide"});
  EXPECT_EQ(shell.fake_settings().values.at("MainWindow"), "width=900 height=700 dpi=96 maximized=0");
}

// The first window is labelled main but reports no placement. The second reports one but is not
// main. Both are hidden and nothing is saved.
TEST(WindowEvents, HidingSavesOnlyWhatTheMainWindowReports) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  testing::FakeWindow unknown(recorder, "main");  // its platform cannot say where it is
  testing::FakeWindow other(recorder, "other");
  other.current_placement = shell::WindowPlacement{.width = 900, .height = 700, .dpi = 96};
  for (testing::FakeWindow* window : {&unknown, &other}) {
    shell::WindowEvent close{shell::WindowEventKind::close_requested};
    handle_window_event(program, shell, *window, close);
  }
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"hide", "hide"}));
  EXPECT_TRUE(shell.fake_settings().values.empty());
}

TEST(WindowEvents, WithoutATrayCloseMinimizesAndTheTrayBringsHidingBack) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  shell::Window& window = *shell.find_window("main");
  recorder.log.clear();
  // With no tray icon, hiding would leave no way back, so close minimizes instead.
  shell.tray_placed = false;
  shell::WindowEvent close{shell::WindowEventKind::close_requested};
  handle_window_event(program, shell, window, close);
  EXPECT_TRUE(close.close_prevented);
  shell.tray_placed = true;  // a watcher took the icon
  shell::WindowEvent again{shell::WindowEventKind::close_requested};
  handle_window_event(program, shell, window, again);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"minimize", "hide"}));
}

TEST(WindowEvents, AHiddenWindowComesToTheTaskbarWhenThereIsNoTray) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  recorder.log.clear();
  program.main_window_hidden = true;  // a --minimized start
  bring_back_without_tray(program, shell);
  bring_back_without_tray(program, shell);  // once only: it is no longer hidden
  // One minimize and then one show put the hidden window on the taskbar in its minimized state.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"minimize", "show"}));

  // Shown by the user, then the tray goes away: nothing to bring back.
  recorder.log.clear();
  program.main_window_hidden = true;
  // show_main_window clears main_window_hidden, so the next bring_back_without_tray finds nothing
  // to do.
  show_main_window(program, shell);
  recorder.log.clear();
  bring_back_without_tray(program, shell);
  EXPECT_TRUE(recorder.log.empty());
}

// A drag is a stream of moves and sizes: one save, once the window has stood
// still, of where it stands then.
TEST(WindowEvents, MovesAndSizesSaveOnceTheWindowStandsStill) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  testing::FakeWindow& window = *shell.fake_window();
  testing::FakeWindow other(recorder, "other");
  recorder.log.clear();
  using Kind = shell::WindowEventKind;

  // A move of a window that is not main arms no timer at all.
  shell::WindowEvent other_moved{Kind::moved};
  handle_window_event(program, shell, other, other_moved);
  EXPECT_EQ(shell.last_timer, nullptr);

  for (Kind kind : {Kind::moved, Kind::resized, Kind::moved}) {
    // The width grows with the log, giving 800, 801 and 802, so each event sees a different
    // placement. Each event only re-arms the timer with settle_time, and nothing is saved yet.
    window.current_placement = shell::WindowPlacement{.width = 800 + static_cast<int>(recorder.log.size()), .dpi = 96};
    shell::WindowEvent event{kind};
    handle_window_event(program, shell, window, event);
    EXPECT_FALSE(event.close_prevented);
  }
  const std::string armed = "arm " + std::to_string(PlacementSaver::settle_time.count());
  EXPECT_EQ(recorder.log, (std::vector<std::string>{armed, armed, armed}));
  EXPECT_TRUE(shell.fake_settings().values.empty());

  // The placement changes after the last event. The saved text proves the save reads the window
  // when the timer fires, not at the last event.
  window.current_placement = shell::WindowPlacement{.position = shell::PixelPoint{150, 120}, .width = 900,
                                                    .height = 650, .dpi = 96};
  ASSERT_NE(shell.last_timer, nullptr);
  shell.last_timer->fire();
  EXPECT_EQ(shell.fake_settings().values.at("MainWindow"), "x=150 y=120 width=900 height=650 dpi=96 maximized=0");
  // Firing saves once and leaves the timer disarmed, so it does not repeat.
  EXPECT_FALSE(shell.last_timer->armed());
}

}  // namespace
}  // namespace mirvo
