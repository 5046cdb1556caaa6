#include "shell/gtk/engine_environment.hpp"

#include <glib.h>

#include <string>

#include "shell/gtk/graphics_probe.hpp"
#include "shell/gtk/instance_channel.hpp"

namespace mirvo::gtk {

void prepare_engine_environment() {
  // The engine's memory-pressure monitor would wake this process every few
  // seconds, hidden in the tray too, to read /proc and the cgroup files. The
  // web process keeps its own memory limit.
  g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
  // Without a GPU, the engine's own switch rather than the web view's
  // acceleration policy: with the policy alone the UI process still brings up
  // an EGL display (Mesa's software driver and LLVM) before it starts the
  // network and web processes, which delays the first request. A value the
  // user set is kept.
  if (compositing_off(probe_graphics())) g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
  // GTK 3 takes the launcher's token for its first window from
  // DESKTOP_STARTUP_ID on Wayland too, and removes it from the environment;
  // a Wayland launcher's token is passed to it under that name.
  if (std::string token = take_activation_token(); !token.empty())
    g_setenv("DESKTOP_STARTUP_ID", token.c_str(), TRUE);
}

}  // namespace mirvo::gtk
