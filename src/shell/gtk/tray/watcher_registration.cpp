/*
 * Keeps a StatusNotifierItem registered with whichever process owns the watcher name. Each time
 * the name gains an owner, on_appeared sends RegisterStatusNotifierItem to that owner, and
 * on_registered turns the reply into a placed(true) or placed(false) report. on_vanished reports
 * false whenever the name has no owner, but prints the missing-watcher line only once per
 * registration. All calls share one cancellable, which the destructor cancels so that pending
 * replies end without touching the object.
 */
#include "shell/gtk/tray/watcher_registration.hpp"

#include <cstdio>
#include <utility>

namespace mirvo::gtk::tray {
namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";

}  // namespace

// Members are initialized in declaration order and watch_ is declared last, so item_name_, placed_
// and cancellable_ already hold their values before any watch callback can read them.
WatcherRegistration::WatcherRegistration(GDBusConnection* connection, std::string item_name,
                                         std::string program_name, std::function<void(bool placed)> placed)
    : item_name_(std::move(item_name)),
      program_name_(std::move(program_name)),
      placed_(std::move(placed)),
      cancellable_(g_cancellable_new()),
      watch_(g_bus_watch_name_on_connection(connection, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            &WatcherRegistration::on_appeared,
                                            &WatcherRegistration::on_vanished, this, nullptr)) {}

WatcherRegistration::~WatcherRegistration() { g_cancellable_cancel(cancellable_.get()); }

void WatcherRegistration::on_appeared(GDBusConnection* connection, const char*, const char* owner,
                                      void* self) {
  auto* registration = static_cast<WatcherRegistration*>(self);
  // Addressed to the owner that just appeared, so that a reply can only come
  // from the watcher this registration is meant for.
  g_dbus_connection_call(connection, owner, "/StatusNotifierWatcher", watcher_name,
                         "RegisterStatusNotifierItem",
                         g_variant_new("(s)", registration->item_name_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, registration->cancellable_.get(),
                         &WatcherRegistration::on_registered, registration);
}

void WatcherRegistration::on_vanished(GDBusConnection*, const char*, void* self) {
  auto* registration = static_cast<WatcherRegistration*>(self);
  // Reported on every loss, so the owner can react each time a panel goes away; only the warning
  // below is limited to the first time.
  if (registration->placed_) registration->placed_(false);
  if (registration->reported_missing_) return;
  registration->reported_missing_ = true;
  std::fprintf(stderr, "%s: no StatusNotifierWatcher on the session bus; running without a tray icon\n",
               registration->program_name_.c_str());
}

void WatcherRegistration::on_registered(GObject* connection, GAsyncResult* result, void* self) {
  GError* error = nullptr;
  // Finishing the call hands over both the reply and any error; the wrappers release them on every
  // return path below.
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error));
  GErrorPtr owned_error(error);
  // A cancelled call means the registration is gone: `self` must not be used.
  if (owned_error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* registration = static_cast<WatcherRegistration*>(self);
  if (!owned_error) {
    if (registration->placed_) registration->placed_(true);
    return;
  }
  // The watcher left before answering; the next one to appear is asked again.
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)) {
    return;
  }
  // Any other error is a refusal from a watcher that answered: it is reported as not placed and
  // logged with its message, and a later appearance of a watcher still starts a new attempt.
  if (registration->placed_) registration->placed_(false);
  std::fprintf(stderr, "%s: the StatusNotifierWatcher refused the tray icon: %s\n",
               registration->program_name_.c_str(), error->message);
}

}  // namespace mirvo::gtk::tray
