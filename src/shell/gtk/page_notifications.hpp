// The page's notifications (new Notification(...)) go to the desktop through
// DesktopNotifications, under the program's name, instead of the engine's
// own sender; a click on one reaches the page and the program.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "shell/gtk/desktop_notifications.hpp"
#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {

// A notification the page asked for with {silent: true}, by what it shows.
struct SilentRequest {
  std::string title;
  std::string body;
  std::string tag;
  bool operator==(const SilentRequest&) const = default;
};

class PageNotifications {
 public:
  // `view` and `desktop` must outlive this.
  PageNotifications(WebKitWebView* view, DesktopNotifications& desktop, std::function<void()> clicked);
  ~PageNotifications();
  PageNotifications(const PageNotifications&) = delete;
  PageNotifications& operator=(const PageNotifications&) = delete;

 private:
  struct Shown {
    GObjectPtr<WebKitNotification> notification;
    SignalConnection closed_by_page;
  };
  static gboolean on_show(WebKitWebView*, WebKitNotification* notification, gpointer data);
  static void on_closed_by_page(WebKitNotification* notification, gpointer data);
  static gboolean on_silent_request(WebKitWebView*, WebKitUserMessage* message, gpointer data);
  bool take_silent(const SilentRequest& request);
  void forget(std::uint64_t handle);

  WebKitWebView* view_;
  DesktopNotifications& desktop_;
  std::function<void()> clicked_;
  SignalConnection show_;
  SignalConnection silent_messages_;
  std::deque<SilentRequest> silent_;
  std::map<std::uint64_t, Shown> shown_;
};

}  // namespace mirvo::gtk
