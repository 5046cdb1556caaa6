/*
 * Tests how keys are handled. key_command maps a keystroke to a command only when its key and
 * modifiers match exactly. typing_waits_for_answer says which keys make typing wait. handle_key
 * carries a command out through a Program and a FakeShell, whose shared Recorder log shows the
 * window calls in order. The find bar's match counts are checked as well.
 */
#include "app/keys.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"
#include "app/program.hpp"
#include "app/tray.hpp"

namespace mirvo {
namespace {

using testing::FakeShell;
using testing::Recorder;

// Sets only Control, so every other modifier stays at its default of off.
shell::Keystroke ctrl(std::string key) { return {.key = std::move(key), .control = true}; }

// An extra modifier makes a key unmapped. Ctrl+Shift+Q and Ctrl+F3 give nullopt even though Ctrl+Q
// and F3 are mapped.
TEST(KeyCommands, StandardKeysAndNothingElse) {
  const std::vector<std::pair<shell::Keystroke, std::optional<KeyCommand>>> cases = {
      {ctrl("f"), KeyCommand::find},
      {{.key = "F3"}, KeyCommand::find_next},
      {{.key = "F3", .shift = true}, KeyCommand::find_previous},
      {ctrl("r"), KeyCommand::reload},
      {{.key = "F5"}, KeyCommand::reload},
      {ctrl("p"), KeyCommand::print},
      {ctrl("q"), KeyCommand::quit},
      {ctrl("w"), KeyCommand::close_window},
      // Not ours: plain letters, other modifiers, zoom keys, developer tools.
      {{.key = "f"}, std::nullopt},
      {{.key = "q", .control = true, .shift = true}, std::nullopt},
      {{.key = "w", .control = true, .alt = true}, std::nullopt},
      {{.key = "F3", .control = true}, std::nullopt},
      {{.key = "F5", .shift = true}, std::nullopt},
      {ctrl("plus"), std::nullopt},
      {ctrl("0"), std::nullopt},
      {{.key = "F12"}, std::nullopt},
      {{.key = "i", .control = true, .shift = true}, std::nullopt},
  };
  // The streamed key and modifier flags name the failing case, because the expectations are
  // checked in a loop.
  for (const auto& [key, command] : cases)
    EXPECT_EQ(key_command(key), command) << key.key << " ctrl=" << key.control << " shift=" << key.shift;
}

// Only the find keys (Ctrl+F, F3 and Shift+F3) make typing wait. Reload, quit, close, a plain
// letter and a key with an extra Alt do not.
TEST(KeyCommands, TypingWaitsOnlyAfterKeysThatMayMoveTheFocus) {
  const std::vector<std::pair<shell::Keystroke, bool>> cases = {
      {ctrl("f"), true},          {{.key = "F3"}, true}, {{.key = "F3", .shift = true}, true},
      {ctrl("r"), false},         {ctrl("q"), false},    {ctrl("w"), false},
      {{.key = "f"}, false},      {{.key = "F5"}, false},
      {{.key = "f", .control = true, .alt = true}, false},
  };
  for (const auto& [key, waits] : cases) EXPECT_EQ(typing_waits_for_answer(key), waits) << key.key;
}

TEST(KeyCommands, QuitAndCloseTakeTheTrayAndCloseButtonPaths) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  EXPECT_FALSE(handle_key(program, shell, ctrl("q")));  // no window yet: the key is not used
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  // Clears the "create_window main" entry so that only the key handling is compared below.
  recorder.log.clear();

  // Ctrl+W asks the window to close, logged as "request_close". It does not end the program.
  EXPECT_TRUE(handle_key(program, shell, ctrl("w")));
  EXPECT_TRUE(handle_key(program, shell, ctrl("f")));
  EXPECT_TRUE(handle_key(program, shell, {.key = "F3", .shift = true}));
  EXPECT_TRUE(handle_key(program, shell, ctrl("p")));
  // Ctrl+T maps to no command. It returns false and adds nothing to the log.
  EXPECT_FALSE(handle_key(program, shell, ctrl("t")));
  EXPECT_TRUE(handle_key(program, shell, ctrl("q")));
  // Quit is logged as "exit 0". FakeShell::exit only logs, so the test keeps running after it.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"request_close", "page find", "page find_previous", "page print",
                                                    "exit 0"}));

  // The tray's quit item ends the program the same way.
  recorder.log.clear();
  // handle_menu_event takes the autostart item as an argument. The quit item leaves it alone, so
  // no "set_checked" entry appears.
  testing::FakeMenuItem autostart(recorder, {.id = "autostart"});
  handle_menu_event(program, shell, {.id = "quit"}, autostart);
  EXPECT_EQ(recorder.log, std::vector<std::string>{"exit 0"});
}

TEST(KeyCommands, PageKeysAWindowCannotServeAreLeftToItsEngineAndQuitAndCloseStayThePrograms) {
  Recorder recorder;
  FakeShell shell(recorder);
  Program program("https://mirvo.tovrel.ru/#chat");
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  // As WebView2's window: it finds, reloads and prints on its own keys.
  recorder.failing = {"page find", "page find_next", "page find_previous", "page reload", "page print"};
  for (const auto& key : {ctrl("f"), shell::Keystroke{.key = "F3"}, ctrl("r"), shell::Keystroke{.key = "F5"}, ctrl("p")})
    EXPECT_FALSE(handle_key(program, shell, key)) << key.key;
  // Each failed page command was still logged, because Recorder::record appends before it checks
  // failing.
  recorder.log.clear();
  EXPECT_TRUE(handle_key(program, shell, ctrl("w")));
  EXPECT_TRUE(handle_key(program, shell, ctrl("q")));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"request_close", "exit 0"}));
}

// Russian plural forms. 1 takes the singular. 3 and 22 take the form for numbers ending in 2 to 4.
// 11 takes the plural, like every number from 11 to 14. 0 gets its own text.
TEST(KeyCommands, FindBarCountsInRussian) {
  const auto texts = find_bar_texts();
  EXPECT_EQ(texts.count(0), "Не найдено");
  EXPECT_EQ(texts.count(1), "1 совпадение");
  EXPECT_EQ(texts.count(3), "3 совпадения");
  EXPECT_EQ(texts.count(11), "11 совпадений");
  EXPECT_EQ(texts.count(22), "22 совпадения");
}

}  // namespace
}  // namespace mirvo
