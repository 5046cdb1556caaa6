// Desktop notifications sent by the program itself over the desktop's
// notification service (org.freedesktop.Notifications), so that each one
// carries the program's name and desktop entry: the desktop's per-application
// mute, do-not-disturb and sound settings find them under Mirvo.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {

struct DesktopNotification {
  std::string title;
  std::string body;
  // The desktop plays no sound for it.
  bool silent = false;
};

// What became of a notification; each runs at most once, and neither after
// withdraw().
struct NotificationOutcome {
  std::function<void()> clicked;
  // Dismissed, expired or taken down by the desktop.
  std::function<void()> closed;
};

// The Notify call's hints: the desktop entry's id (its file name without
// ".desktop") and the sound request.
GVariant* notification_hints(const std::string& desktop_entry, bool silent);

class DesktopNotifications {
 public:
  // `desktop_entry`: the installed entry's id, for example "ru.tovrel.mirvo";
  // `open_action`: the words of a notification's default action.
  DesktopNotifications(std::string app_name, std::string desktop_entry, std::string open_action);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Sends `notification` and returns a handle for withdraw(); the desktop's
  // answer arrives later. Without a session bus nothing is shown.
  std::uint64_t show(const DesktopNotification& notification, NotificationOutcome outcome);
  // Takes the notification off the screen, if still there, without an outcome.
  void withdraw(std::uint64_t handle);

 private:
  struct Entry {
    std::uint32_t server_id = 0;  // 0 until the desktop answered Notify
    bool withdrawn = false;
    NotificationOutcome outcome;
  };
  static void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data);
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                        GVariant* parameters, gpointer data);
  std::map<std::uint64_t, Entry>::iterator find_server_id(std::uint32_t server_id);
  void close_on_server(std::uint32_t server_id);

  std::string app_name_;
  std::string desktop_entry_;
  std::string open_action_;
  GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  std::uint64_t next_handle_ = 1;
  std::map<std::uint64_t, Entry> entries_;
  // Outlives this object for replies still in flight.
  std::shared_ptr<DesktopNotifications*> alive_;
};

}  // namespace mirvo::gtk
