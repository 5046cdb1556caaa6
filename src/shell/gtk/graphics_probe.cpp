#include "shell/gtk/graphics_probe.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {
namespace {

// Render nodes of these drivers do no 3D work of their own: OpenGL on them is
// Mesa's software renderer all the same.
constexpr std::array<std::string_view, 3> software_only_drivers{"vgem", "vkms", "simpledrm"};

bool is_set(const char* name) {
  const char* value = g_getenv(name);
  return value && *value && std::string_view(value) != "0";
}

// "host:0" or "localhost:10.0" reaches the X server over TCP (a remote or
// ssh-forwarded display), where no direct rendering is possible.
bool names_remote_host(std::string_view display) {
  auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  auto host = display.substr(0, colon);
  return !host.empty() && host != "unix" && !host.starts_with('/');
}

}  // namespace

GraphicsFacts probe_graphics() {
  GraphicsFacts facts;
  if (const char* display = g_getenv("DISPLAY")) facts.x11_display = display;
  facts.wayland = is_set("WAYLAND_DISPLAY");
  const char* gallium = g_getenv("GALLIUM_DRIVER");
  facts.software_gl_forced = is_set("LIBGL_ALWAYS_SOFTWARE") ||
                             (gallium && (std::string_view(gallium) == "llvmpipe" ||
                                          std::string_view(gallium) == "softpipe"));
  if (GDir* dri = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dri)) {
      if (!g_str_has_prefix(name, "renderD")) continue;
      std::string link = std::string("/sys/class/drm/") + name + "/device/driver";
      GCharPtr target(g_file_read_link(link.c_str(), nullptr));
      GCharPtr driver(target ? g_path_get_basename(target.get()) : g_strdup("unknown"));
      facts.render_drivers.emplace_back(driver.get());
    }
    g_dir_close(dri);
  }
  return facts;
}

bool compositing_off(const GraphicsFacts& facts) {
  bool has_gpu = std::any_of(facts.render_drivers.begin(), facts.render_drivers.end(), [](const std::string& driver) {
    return std::find(software_only_drivers.begin(), software_only_drivers.end(), driver) ==
           software_only_drivers.end();
  });
  bool remote = !facts.wayland && names_remote_host(facts.x11_display);
  return !has_gpu || facts.software_gl_forced || remote;
}

}  // namespace mirvo::gtk
