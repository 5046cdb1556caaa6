#include "shell/gtk/session_end.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "shell/gtk/gtk_shell.hpp"

namespace mirvo::gtk {
namespace {

// Xlib's I/O error handler has no user data; the one watch of the process
// puts its shell here.
GtkShell* shell_at_display_loss = nullptr;

gboolean on_signal(gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  shell->session_ending();
  // Through the loop: the shell's clean-up then closes the engine and waits
  // for the settings to reach the disk.
  shell->exit(0);
  return G_SOURCE_CONTINUE;
}

// The connection is gone: no X call may follow, and Xlib ends the process if
// this returns. GDK's own handler would _exit(1) right away; this one first
// saves what the program keeps, which needs no X call (the window's frame is
// known from its last configure), and waits for it to reach the disk.
int on_display_lost(Display*) {
  if (shell_at_display_loss) {
    shell_at_display_loss->session_ending();
    shell_at_display_loss->flush_settings();
  }
  std::fputs("Mirvo: the connection to the display is gone\n", stderr);
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace

SessionEndWatch::SessionEndWatch(GtkShell& shell)
    : terminate_(g_unix_signal_add(SIGTERM, on_signal, &shell)), hang_up_(g_unix_signal_add(SIGHUP, on_signal, &shell)) {
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    shell_at_display_loss = &shell;
    XSetIOErrorHandler(on_display_lost);
  }
}

SessionEndWatch::~SessionEndWatch() {
  g_source_remove(terminate_);
  g_source_remove(hang_up_);
  shell_at_display_loss = nullptr;
}

}  // namespace mirvo::gtk
