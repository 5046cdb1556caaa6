// Follows GIO's network monitor and reports when the network is available
// after a change, so that a failed load can be tried again at once.
#pragma once

#include <gio/gio.h>

#include <functional>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {

class NetworkWatch {
 public:
  explicit NetworkWatch(std::function<void()> available);
  NetworkWatch(const NetworkWatch&) = delete;
  NetworkWatch& operator=(const NetworkWatch&) = delete;

 private:
  static void on_changed(GNetworkMonitor* monitor, gboolean available, gpointer data);
  static void on_property(GNetworkMonitor* monitor, GParamSpec* property, gpointer data);

  std::function<void()> available_;
  SignalConnection changed_;
  SignalConnection available_property_;
  SignalConnection connectivity_property_;
};

}  // namespace mirvo::gtk
