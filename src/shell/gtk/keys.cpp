/*
 * Turns a GTK key press into the program's Keystroke: the lowercased key name plus the Control,
 * Shift and Alt flags. A non-Latin character key is renamed by what its physical key gives in
 * layout group 0, through the display's keymap, with no modifiers.
 */
#include "shell/gtk/keys.hpp"

namespace mirvo::gtk {
namespace {

bool is_latin_letter(guint keyval) { return keyval >= GDK_KEY_a && keyval <= GDK_KEY_z; }

// The keyval of the event's key in the keyboard's first layout.
guint first_layout_keyval(const GdkEventKey& event) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
  guint keyval = 0;
  if (!gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, GdkModifierType(0), 0, &keyval, nullptr,
                                           nullptr, nullptr))
    return 0;
  return gdk_keyval_to_lower(keyval);
}

}  // namespace

shell::Keystroke key_press_of(const GdkEventKey& event) {
  guint keyval = gdk_keyval_to_lower(event.keyval);
  // Only keys that yield a character and have a window are looked up. If group 0 gives no Latin
  // letter either, as for a digit, the event's own lowercased keyval stays.
  if (!is_latin_letter(keyval) && gdk_keyval_to_unicode(keyval) != 0 && event.window) {
    const guint first = first_layout_keyval(event);
    if (is_latin_letter(first)) keyval = first;
  }
  const char* name = gdk_keyval_name(keyval);
  return {
      .key = name ? name : "",
      .control = (event.state & GDK_CONTROL_MASK) != 0,
      .shift = (event.state & GDK_SHIFT_MASK) != 0,
      .alt = (event.state & GDK_MOD1_MASK) != 0,
  };
}

}  // namespace mirvo::gtk
