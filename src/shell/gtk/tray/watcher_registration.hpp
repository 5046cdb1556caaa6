// Keeps the item registered with the desktop's StatusNotifierWatcher: the
// watcher's name is watched, and every time a watcher appears (at start, when
// a panel starts late, after a panel restart) the item registers again.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "shell/gtk/tray/bus_handles.hpp"
#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk::tray {

class WatcherRegistration {
 public:
  // `item_name`: the bus name the item is exported under. `program_name`
  // starts the lines written to standard error. `placed` hears whether a
  // watcher holds the item: true once one took it, false whenever none is there.
  WatcherRegistration(GDBusConnection* connection, std::string item_name, std::string program_name,
                      std::function<void(bool placed)> placed);
  ~WatcherRegistration();
  WatcherRegistration(const WatcherRegistration&) = delete;
  WatcherRegistration& operator=(const WatcherRegistration&) = delete;

 private:
  static void on_appeared(GDBusConnection* connection, const char* name, const char* owner, void* self);
  static void on_vanished(GDBusConnection* connection, const char* name, void* self);
  static void on_registered(GObject* connection, GAsyncResult* result, void* self);

  std::string item_name_;
  std::string program_name_;
  std::function<void(bool)> placed_;
  // Cancelled on destruction, so that a late reply never reaches a destroyed registration.
  GObjectPtr<GCancellable> cancellable_;
  bool reported_missing_ = false;
  NameWatch watch_;
};

}  // namespace mirvo::gtk::tray
