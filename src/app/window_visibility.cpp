#include "app/window_visibility.hpp"

#include "app/window_memory.hpp"
#include "app/page_recovery.hpp"

namespace mirvo {

void show_main_window(shell::Shell& shell) {
  shell::Window* window = shell.find_window(main_window_label);
  if (window == nullptr) return;
  // Each request is issued every time and its failure dropped: one refusal
  // (for example of the focus) must not keep the window hidden.
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
  retry_failed_load_now();  // the user wants the page: a waiting retry need not wait
}

void handle_window_event(shell::Shell& shell, shell::Window& window, shell::WindowEvent& event,
                         PlacementSaver& placement) {
  if (event.kind == shell::WindowEventKind::moved || event.kind == shell::WindowEventKind::resized)
    placement.window_changed(shell, window);
  if (event.kind != shell::WindowEventKind::close_requested) return;
  event.prevent_close();
  // Read before hiding: a hidden window may no longer report its frame.
  if (window.label() == main_window_label) remember_window(shell.settings(), window);
  (void)window.hide();
}

}  // namespace mirvo
