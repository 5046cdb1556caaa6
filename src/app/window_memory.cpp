#include "app/window_memory.hpp"

#include "app/saved_window.hpp"
#include "app/window_placement.hpp"
#include "app/window_visibility.hpp"

namespace mirvo {

void remember_window(shell::SettingsStore& settings, const shell::Window& window) {
  if (auto placement = window.placement()) settings.write(main_window_setting, format_saved_window(*placement));
}

void remember_main_window(shell::Shell& shell) {
  if (const shell::Window* window = shell.find_window(main_window_label)) remember_window(shell.settings(), *window);
}

void PlacementSaver::window_changed(shell::Shell& shell, const shell::Window& window) {
  if (window.label() != main_window_label) return;
  if (!timer_) timer_ = shell.create_timer();
  timer_->arm(settle_time, [&shell] { remember_main_window(shell); });
}

std::optional<shell::WindowPlacement> remembered_main_window(shell::Shell& shell, shell::LogicalSize minimum) {
  const auto text = shell.settings().read(main_window_setting);
  if (!text) return std::nullopt;
  const auto monitors = shell.monitors();
  return restored_placement(parse_saved_window(*text), monitors, minimum);
}

}  // namespace mirvo
