// Runs the tray alone on the session bus, with the program's three menu
// entries, and reports on standard output what reaches its callbacks:
//   ready | activate | menu <id> | checked <0|1> | tray destroyed
// Choosing "autostart" flips its check mark, as the program does; choosing
// "quit" destroys the tray from inside the callback and keeps the process
// running, so that a test can see the item leave the bus. SIGUSR1 puts a
// badge of 3 on the icon (reported as "badge 3"), SIGUSR2 takes it off
// ("badge cleared"). SIGTERM ends it.
// Options: --no-icon (no image), --checked (the check entry starts checked).
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "shell/gtk/tray/status_notifier.hpp"

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// 64x64: columns 0 to 26 opaque (0x11, 0x22, 0x33), the rest transparent
// black. The edge falls inside a pixel of the 22x22 copy, which shows whether
// scaling keeps the colour of a partly covered pixel.
mirvo::shell::RgbaImage test_icon() {
  mirvo::shell::RgbaImage image{64, 64, {}};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool opaque = x < 27;
      image.rgba.insert(image.rgba.end(), {std::uint8_t(opaque ? 0x11 : 0), std::uint8_t(opaque ? 0x22 : 0),
                                           std::uint8_t(opaque ? 0x33 : 0), std::uint8_t(opaque ? 0xFF : 0)});
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  bool with_icon = true;
  bool checked = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg(argv[i]);
    if (arg == "--no-icon") with_icon = false;
    if (arg == "--checked") checked = true;
  }

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  auto quit = [](void* data) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGTERM, quit, loop);
  g_unix_signal_add(SIGINT, quit, loop);

  std::unique_ptr<mirvo::gtk::StatusNotifierTray> tray;
  std::vector<mirvo::gtk::TrayMenuEntry> entries = {
      {"open", "Открыть Mirvo", true, std::nullopt},
      {"autostart", "Запускать при входе в систему", true, checked},
      {"quit", "Выход", true, std::nullopt},
  };
  mirvo::gtk::TrayCallbacks callbacks{
      [] { say("activate"); },
      [&](const std::string& id) {
        std::printf("menu %s\n", id.c_str());
        std::fflush(stdout);
        if (id == "autostart") {
          checked = !checked;
          tray->set_checked("autostart", checked);
          say(checked ? "checked 1" : "checked 0");
        } else if (id == "quit") {
          tray.reset();
          say("tray destroyed");
        }
      },
  };
  auto created = mirvo::gtk::StatusNotifierTray::create(
      "mirvo", "Mirvo", with_icon ? std::optional(test_icon()) : std::nullopt, std::move(entries),
      std::move(callbacks));
  if (!created) {
    std::fprintf(stderr, "tray_probe: %s\n", created.error().message.c_str());
    return 1;
  }
  tray = std::move(*created);
  static std::unique_ptr<mirvo::gtk::StatusNotifierTray>* shown_on = &tray;
  auto badge = [](void* shown) -> gboolean {
    mirvo::shell::UnreadBadge badge;
    if (shown) badge = {true, 3, "3", "Mirvo: 3 непрочитанных сообщения"};
    else badge.description = "Mirvo";
    if (*shown_on) (*shown_on)->show_badge(badge, "ru.tovrel.mirvo.desktop");
    say(shown ? "badge 3" : "badge cleared");
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGUSR1, badge, loop);
  g_unix_signal_add(SIGUSR2, badge, nullptr);
  say("ready");
  g_main_loop_run(loop);
  tray.reset();
  g_main_loop_unref(loop);
  return 0;
}
