// The shell's one-shot timer on the GLib main loop: a timeout source exists
// only while the timer is armed.
#pragma once

#include <glib.h>

#include "shell/shell.hpp"

namespace mirvo::gtk {

class GlibTimer final : public shell::Timer {
 public:
  GlibTimer() = default;
  GlibTimer(const GlibTimer&) = delete;
  GlibTimer& operator=(const GlibTimer&) = delete;
  ~GlibTimer() override { cancel(); }

  void arm(std::chrono::milliseconds delay, std::function<void()> fire) override;
  void cancel() override;
  std::chrono::steady_clock::time_point now() const override;

 private:
  static gboolean on_timeout(gpointer data);

  guint source_ = 0;
  std::function<void()> fire_;
};

}  // namespace mirvo::gtk
