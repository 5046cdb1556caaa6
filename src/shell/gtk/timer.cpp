/*
 * One GLib timeout per armed timer: arm replaces any pending source, and the callback forgets its
 * source before running the stored function once.
 */
#include "shell/gtk/timer.hpp"

#include <algorithm>
#include <utility>

namespace mirvo::gtk {

void GlibTimer::arm(std::chrono::milliseconds delay, std::function<void()> fire) {
  cancel();
  fire_ = std::move(fire);
  // Negative delays become zero.
  source_ = g_timeout_add(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(delay.count(), 0)),
                          &GlibTimer::on_timeout, this);
}

std::chrono::steady_clock::time_point GlibTimer::now() const {
  return std::chrono::steady_clock::time_point(std::chrono::microseconds(g_get_monotonic_time()));
}

void GlibTimer::cancel() {
  if (source_) g_source_remove(std::exchange(source_, 0));
  fire_ = nullptr;
}

gboolean GlibTimer::on_timeout(gpointer data) {
  auto* self = static_cast<GlibTimer*>(data);
  // Returning G_SOURCE_REMOVE destroys the source, so cancel must not remove it again.
  self->source_ = 0;
  // The callback may arm the timer again.
  auto fire = std::exchange(self->fire_, nullptr);
  if (fire) fire();
  return G_SOURCE_REMOVE;
}

}  // namespace mirvo::gtk
