#include "app/window_visibility.hpp"

#include "app/program.hpp"
#include "app/window_memory.hpp"

namespace mirvo {

void bring_back_without_tray(Program& program, shell::Shell& shell) {
  shell::Window* window = shell.find_window(main_window_label);
  if (window == nullptr || !program.main_window_hidden) return;
  program.main_window_hidden = false;
  // Minimized first, so that the window appears in the taskbar without
  // taking the screen.
  (void)window->minimize();
  (void)window->show();
}

void show_main_window(Program& program, shell::Shell& shell) {
  shell::Window* window = shell.find_window(main_window_label);
  if (window == nullptr) return;
  program.main_window_hidden = false;
  // Each request is issued every time and its failure dropped: one refusal
  // (for example of the focus) must not keep the window hidden.
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
  program.recovery.bring_back();  // the user wants the chat: a waiting retry need not wait
}

void handle_window_event(Program& program, shell::Shell& shell, shell::Window& window, shell::WindowEvent& event) {
  if (event.kind == shell::WindowEventKind::moved || event.kind == shell::WindowEventKind::resized)
    program.placement.window_changed(shell, window);
  if (event.kind != shell::WindowEventKind::close_requested) return;
  event.prevent_close();
  // Read before hiding: a hidden window may no longer report its frame.
  if (window.label() == main_window_label) remember_window(shell.settings(), window);
  if (!shell.tray_icon_placed()) {
    (void)window.minimize();
    return;
  }
  if (window.label() == main_window_label) program.main_window_hidden = true;
  (void)window.hide();
}

}  // namespace mirvo
