/*
 * Maps keystrokes to the main window's commands and carries them out: key_command classifies a
 * key, and handle_key runs the command as a page command of the main window, through the reload
 * recovery path, or by the quit and close paths. typing_waits_for_answer marks the keys that may
 * open the find bar, and find_bar_texts supplies the find bar's Russian words, with the match
 * count worded through russian_plural.
 */
#include "app/keys.hpp"

#include "app/program.hpp"
#include "app/tray.hpp"
#include "app/unread_badge.hpp"
#include "app/window_visibility.hpp"

namespace mirvo {

std::optional<KeyCommand> key_command(const shell::Keystroke& key) {
  // A key with Alt is never a command, so handle_key leaves every Alt combination to the engine.
  if (key.alt) return std::nullopt;
  // Control without Shift picks the letter commands, compared exactly against lower-case key
  // names; Control with Shift matches nothing.
  if (key.control && !key.shift) {
    if (key.key == "f") return KeyCommand::find;
    if (key.key == "r") return KeyCommand::reload;
    if (key.key == "p") return KeyCommand::print;
    if (key.key == "q") return KeyCommand::quit;
    if (key.key == "w") return KeyCommand::close_window;
    return std::nullopt;
  }
  if (key.control) return std::nullopt;
  // Without modifiers F3 searches forward and Shift+F3 backward; Shift+F5 is not a reload.
  if (key.key == "F3") return key.shift ? KeyCommand::find_previous : KeyCommand::find_next;
  if (key.key == "F5" && !key.shift) return KeyCommand::reload;
  return std::nullopt;
}

bool handle_key(Program& program, shell::Shell& shell, const shell::Keystroke& key) {
  const auto command = key_command(key);
  if (!command) return false;
  shell::Window* window = shell.find_window(main_window_label);
  // With no main window the key is left unused.
  if (!window) return false;
  // A page command the window cannot run is one its engine does on its own
  // key (WebView2's find bar, reload and print dialog): the key is left to it.
  switch (*command) {
    case KeyCommand::find:
      return window->run_page_command(shell::PageCommand::find).has_value();
    case KeyCommand::find_next:
      return window->run_page_command(shell::PageCommand::find_next).has_value();
    case KeyCommand::find_previous:
      return window->run_page_command(shell::PageCommand::find_previous).has_value();
    case KeyCommand::reload: {
      // On the local page or after a failed load the document to reload is
      // not the chat: the service's address is loaded again instead.
      bool reloaded = true;
      // reloaded starts true, so when recovery does not call the lambda the key still counts as
      // handled.
      program.recovery.reload(
          [window, &reloaded] { reloaded = window->run_page_command(shell::PageCommand::reload).has_value(); });
      return reloaded;
    }
    case KeyCommand::print:
      return window->run_page_command(shell::PageCommand::print).has_value();
    case KeyCommand::quit:
      quit_program(shell);
      break;
    case KeyCommand::close_window:
      (void)window->request_close();
      break;
  }
  return true;
}

bool typing_waits_for_answer(const shell::Keystroke& key) {
  const auto command = key_command(key);
  // Only the three find commands can move the focus into the find bar; reload, print, quit and
  // close never make typing wait.
  return command == KeyCommand::find || command == KeyCommand::find_next || command == KeyCommand::find_previous;
}

shell::FindBarTexts find_bar_texts() {
  return {
      .placeholder = "Найти на странице",
      .count =
          [](unsigned matches) -> std::string {
            // Zero matches has its own wording rather than a plural form.
            if (matches == 0) return "Не найдено";
            const std::string number = std::to_string(matches);
            switch (russian_plural(matches)) {
              case RussianPlural::one:
                return number + " совпадение";
              case RussianPlural::few:
                return number + " совпадения";
              case RussianPlural::many:
                break;
            }
            // The many category breaks out of the switch and ends here.
            return number + " совпадений";
          },
      .field = {"Текст для поиска на странице", "Найти на странице (Ctrl+F)"},
      .previous = {"Предыдущее совпадение", "Предыдущее совпадение (Shift+F3)"},
      .next = {"Следующее совпадение", "Следующее совпадение (F3)"},
      .close = {"Закрыть поиск", "Закрыть поиск (Esc)"},
  };
}

}  // namespace mirvo
