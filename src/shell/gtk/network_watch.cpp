#include "shell/gtk/network_watch.hpp"

namespace mirvo::gtk {

NetworkWatch::NetworkWatch(std::function<void()> available) : available_(std::move(available)) {
  // The default monitor lives as long as the process and wakes us only on a
  // change. Routes appearing come as "network-changed"; NetworkManager's
  // verdict (connected, or through a portal to full) comes only as property
  // changes, so both are followed.
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  changed_ = SignalConnection(monitor, g_signal_connect(monitor, "network-changed",
                                                        G_CALLBACK(&NetworkWatch::on_changed), this));
  available_property_ = SignalConnection(
      monitor, g_signal_connect(monitor, "notify::network-available", G_CALLBACK(&NetworkWatch::on_property), this));
  connectivity_property_ = SignalConnection(
      monitor, g_signal_connect(monitor, "notify::connectivity", G_CALLBACK(&NetworkWatch::on_property), this));
}

void NetworkWatch::on_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  auto* self = static_cast<NetworkWatch*>(data);
  if (available && self->available_) self->available_();
}

void NetworkWatch::on_property(GNetworkMonitor* monitor, GParamSpec*, gpointer data) {
  auto* self = static_cast<NetworkWatch*>(data);
  if (g_network_monitor_get_network_available(monitor) &&
      g_network_monitor_get_connectivity(monitor) == G_NETWORK_CONNECTIVITY_FULL && self->available_)
    self->available_();
}

}  // namespace mirvo::gtk
