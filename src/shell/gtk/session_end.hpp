// The ways the system ends the program on Linux: SIGTERM (a session manager,
// systemd, kill), SIGHUP (the session or terminal gone) and the X display
// going away. Each lets the program save what it keeps, then ends the
// process with status 0.
#pragma once

#include <glib.h>

namespace mirvo::gtk {

class GtkShell;

class SessionEndWatch {
 public:
  // Watches from now on, for `shell`'s program; one watch per process.
  explicit SessionEndWatch(GtkShell& shell);
  ~SessionEndWatch();
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;

 private:
  guint terminate_ = 0;
  guint hang_up_ = 0;
};

}  // namespace mirvo::gtk
