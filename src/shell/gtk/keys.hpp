// Key presses in the program's terms.
#pragma once

#include <gtk/gtk.h>

#include "shell/shell.hpp"

namespace mirvo::gtk {

// The key without modifiers and the modifiers held. Letters are named by the
// first (usually Latin) layout of the keyboard, so that Ctrl+F is Ctrl+F on a
// Russian layout too, as in the desktop's other programs.
shell::Keystroke key_press_of(const GdkEventKey& event);

}  // namespace mirvo::gtk
