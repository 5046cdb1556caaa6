/*
 * Shows notifications by calling the desktop's notification service directly over D-Bus, then maps
 * its replies and signals back to the caller's outcomes. show() returns a local handle at once and
 * sends Notify asynchronously. When the reply arrives, on_notify_reply stores the server's id in
 * that handle's Entry. on_signal looks entries up by that id to run clicked or closed. withdraw()
 * closes a notification by its server id, or, if the reply has not come yet, marks the entry so
 * the reply closes it. Replies reach the object through the weak alive_ reference, and the
 * destructor drops the signal subscription.
 */
#include "shell/gtk/desktop_notifications.hpp"

#include <cstdio>

namespace mirvo::gtk {
namespace {

constexpr char service_name[] = "org.freedesktop.Notifications";
constexpr char object_path[] = "/org/freedesktop/Notifications";
constexpr char interface_name[] = "org.freedesktop.Notifications";
// The action a click on the bubble itself invokes.
constexpr char default_action[] = "default";

// Sent with each Notify call as its user data. The weak owner becomes empty once the object is
// destroyed, so a late reply finds nothing to update.
struct PendingNotify {
  std::weak_ptr<DesktopNotifications*> owner;
  std::uint64_t handle;
};

}  // namespace

// The "suppress-sound" hint is added only for silent notifications and is never sent as false.
// Without it the desktop's own sound setting applies.
GVariant* notification_hints(const std::string& desktop_entry, bool silent) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktop_entry.c_str()));
  if (silent) g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  return g_variant_builder_end(&hints);
}

DesktopNotifications::DesktopNotifications(std::string app_name, std::string desktop_entry, std::string open_action)
    : app_name_(std::move(app_name)),
      desktop_entry_(std::move(desktop_entry)),
      open_action_(std::move(open_action)),
      alive_(std::make_shared<DesktopNotifications*>(this)) {
  ErrorSlot error;
  // The connection is made synchronously. Without a session bus, bus_ stays null, no signals are
  // subscribed and show() only hands out handles.
  bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus_) {
    std::fprintf(stderr, "mirvo: no session bus for notifications: %s\n", error.message().c_str());
    return;
  }
  // Both signals go to every client of the service; ids tell ours apart.
  subscription_ = g_dbus_connection_signal_subscribe(bus_.get(), service_name, interface_name, nullptr, object_path,
                                                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &DesktopNotifications::on_signal,
                                                     this, nullptr);
}

DesktopNotifications::~DesktopNotifications() {
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

std::uint64_t DesktopNotifications::show(const DesktopNotification& notification, NotificationOutcome outcome) {
  // A handle is taken even without a bus, so every call returns a fresh value starting at 1.
  // Without a bus no entry is stored, and withdraw() of that handle does nothing.
  const std::uint64_t handle = next_handle_++;
  if (!bus_) return handle;
  entries_[handle] = Entry{.outcome = std::move(outcome)};
  // Actions go as key and label pairs: the key "default" is labelled with open_action_. on_signal
  // reacts only to that key.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", default_action);
  g_variant_builder_add(&actions, "s", open_action_.c_str());
  // Notify's arguments in order: application name, 0 as replaces_id so a new notification is made,
  // the desktop entry as app_icon, summary, body, actions, hints, and -1 for the server's default
  // timeout.
  GVariant* parameters =
      g_variant_new("(susss@as@a{sv}i)", app_name_.c_str(), 0u, desktop_entry_.c_str(), notification.title.c_str(),
                    notification.body.c_str(), g_variant_builder_end(&actions),
                    notification_hints(desktop_entry_, notification.silent), -1);
  // PendingNotify is allocated here and freed by the unique_ptr in on_notify_reply, on every path
  // through that function.
  g_dbus_connection_call(bus_.get(), service_name, object_path, interface_name, "Notify", parameters,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         &DesktopNotifications::on_notify_reply, new PendingNotify{alive_, handle});
  return handle;
}

void DesktopNotifications::on_notify_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
  ErrorSlot error;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  // If the object was destroyed while the call was in flight, the reply is ignored.
  auto owner = pending->owner.lock();
  if (!owner) return;
  DesktopNotifications& self = **owner;
  auto entry = self.entries_.find(pending->handle);
  if (entry == self.entries_.end()) return;
  if (!reply) {
    std::fprintf(stderr, "mirvo: the desktop showed no notification: %s\n", error.message().c_str());
    self.entries_.erase(entry);
    return;
  }
  guint32 server_id = 0;
  g_variant_get(reply.get(), "(u)", &server_id);
  // Example: show() returns handle 3 and withdraw(3) runs before the reply. Entry 3 then has
  // server_id 0 and withdrawn set. When the reply names id 57, notification 57 is closed on the
  // server and entry 3 is erased.
  if (entry->second.withdrawn) {
    // Withdrawn before the desktop had named it.
    self.close_on_server(server_id);
    self.entries_.erase(entry);
    return;
  }
  entry->second.server_id = server_id;
}

std::map<std::uint64_t, DesktopNotifications::Entry>::iterator DesktopNotifications::find_server_id(
    std::uint32_t server_id) {
  // Testing server_id != 0 keeps an id of 0 from matching the entries still waiting for their
  // Notify reply.
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
    if (server_id != 0 && entry->second.server_id == server_id) return entry;
  return entries_.end();
}

void DesktopNotifications::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                                     GVariant* parameters, gpointer data) {
  // data is the raw this given at subscription. The destructor unsubscribes, so no signal reaches
  // a destroyed object.
  auto& self = *static_cast<DesktopNotifications*>(data);
  const std::string_view name(signal);
  guint32 server_id = 0;
  std::function<void()> report;
  // The type checks make sure g_variant_get only reads parameters of the expected shape. Any other
  // signal is ignored.
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &server_id, &action);
    // "&s" borrows the action string from parameters. Actions other than the bubble's own click
    // are ignored.
    if (std::string_view(action) != default_action) return;
    auto entry = self.find_server_id(server_id);
    if (entry == self.entries_.end()) return;
    // The callback is moved out before the entry is erased, so it survives the erase and runs only
    // once the map is consistent again.
    report = std::move(entry->second.outcome.clicked);
    // Servers close a clicked bubble themselves; its NotificationClosed then finds nothing.
    self.entries_.erase(entry);
  } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &server_id, &reason);
    auto entry = self.find_server_id(server_id);
    if (entry == self.entries_.end()) return;
    report = std::move(entry->second.outcome.closed);
    self.entries_.erase(entry);
  } else {
    return;
  }
  // Last: the outcome may show or withdraw other notifications.
  if (report) report();
}

void DesktopNotifications::withdraw(std::uint64_t handle) {
  auto entry = entries_.find(handle);
  if (entry == entries_.end()) return;
  // Before the reply there is no server id to close by. The outcome is cleared at once so neither
  // callback can run, and on_notify_reply closes the notification when the id arrives.
  if (entry->second.server_id == 0) {
    entry->second.withdrawn = true;
    entry->second.outcome = {};
    return;
  }
  close_on_server(entry->second.server_id);
  entries_.erase(entry);
}

void DesktopNotifications::close_on_server(std::uint32_t server_id) {
  // No reply type or callback is given, so a failed close goes unreported.
  g_dbus_connection_call(bus_.get(), service_name, object_path, interface_name, "CloseNotification",
                         g_variant_new("(u)", server_id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                         nullptr);
}

}  // namespace mirvo::gtk
