#include "app/window_visibility.hpp"

#include "app/window_memory.hpp"
#include "app/page_recovery.hpp"

namespace mirvo {
namespace {

// Whether the program has hidden the main window (a close, a --minimized
// start) and not shown it since.
bool& main_window_hidden() {
  static bool hidden = false;
  return hidden;
}

}  // namespace

void note_main_window_hidden() { main_window_hidden() = true; }

void bring_back_without_tray(shell::Shell& shell) {
  shell::Window* window = shell.find_window(main_window_label);
  if (window == nullptr || !main_window_hidden()) return;
  main_window_hidden() = false;
  // Minimized first, so that the window appears in the taskbar without
  // taking the screen.
  (void)window->minimize();
  (void)window->show();
}

void show_main_window(shell::Shell& shell) {
  shell::Window* window = shell.find_window(main_window_label);
  if (window == nullptr) return;
  main_window_hidden() = false;
  // Each request is issued every time and its failure dropped: one refusal
  // (for example of the focus) must not keep the window hidden.
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
  bring_back_service();  // the user wants the chat: a waiting retry need not wait
}

void handle_window_event(shell::Shell& shell, shell::Window& window, shell::WindowEvent& event,
                         PlacementSaver& placement) {
  if (event.kind == shell::WindowEventKind::moved || event.kind == shell::WindowEventKind::resized)
    placement.window_changed(shell, window);
  if (event.kind != shell::WindowEventKind::close_requested) return;
  event.prevent_close();
  // Read before hiding: a hidden window may no longer report its frame.
  if (window.label() == main_window_label) remember_window(shell.settings(), window);
  if (!shell.tray_icon_placed()) {
    (void)window.minimize();
    return;
  }
  if (window.label() == main_window_label) main_window_hidden() = true;
  (void)window.hide();
}

}  // namespace mirvo
