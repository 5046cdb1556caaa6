// Whether the web engine should composite with OpenGL on this machine. On a
// machine without a GPU, Mesa renders OpenGL in software (llvmpipe): the
// engine's compositor then costs more CPU and memory than painting without
// it, while the page looks the same. Machines with a GPU keep the engine's
// own choice.
#pragma once

#include <string>
#include <vector>

namespace mirvo::gtk {

struct GraphicsFacts {
  std::string x11_display;                  // $DISPLAY, empty when unset
  bool wayland = false;                     // $WAYLAND_DISPLAY is set
  bool software_gl_forced = false;          // LIBGL_ALWAYS_SOFTWARE or a software Gallium driver
  std::vector<std::string> render_drivers;  // kernel drivers behind /dev/dri/renderD*
};

// Reads the environment and /dev/dri, /sys/class/drm.
GraphicsFacts probe_graphics();

// True without a GPU, with software OpenGL forced, or on a remote X display;
// false (the engine's default) where a GPU can do the work.
bool compositing_off(const GraphicsFacts& facts);

}  // namespace mirvo::gtk
