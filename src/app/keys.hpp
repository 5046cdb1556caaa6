// The window's standard keys where the engine leaves them to the program:
// find in the page, reload, print, quit and close, as browsers and the
// desktop's own programs use them. Zoom keys are not among them.
#pragma once

#include <optional>
#include <string>

#include "shell/shell.hpp"

namespace mirvo {

struct Program;

enum class KeyCommand { find, find_next, find_previous, reload, print, quit, close_window };

// The command a key press stands for, if any.
std::optional<KeyCommand> key_command(const shell::Keystroke& key);

// The main window's key handler: carries out the key's command. Quit and
// close take the same paths as the tray's quit item and the close button.
// A page command the window cannot run (its engine does it on its own key)
// leaves the key unused: false, and the engine gets it.
bool handle_key(Program& program, shell::Shell& shell, const shell::Keystroke& key);

// Whether the key's command may move the focus (into the find bar) once the
// page has left the key alone, so that typing which follows must wait for the
// page's answer instead of reaching the page.
bool typing_waits_for_answer(const shell::Keystroke& key);

// The find bar's words.
shell::FindBarTexts find_bar_texts();

}  // namespace mirvo
