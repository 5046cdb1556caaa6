// Where the web view hands the page's notifications that it shows itself:
// the shell puts them on the tray icon as balloons and tells the web view
// what became of each.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mirvo::win32 {

struct PageNotification {
  std::string title;
  std::string body;
  // The page asked for no sound ({silent: true}).
  bool silent = false;
};

// What became of a shown notification; each is called at most once, and
// neither after the notification was withdrawn.
struct NotificationReports {
  std::function<void()> clicked;  // after the main window was brought back
  std::function<void()> closed;   // dismissed, timed out, or replaced by a newer one
};

class NotificationPresenter {
 public:
  virtual ~NotificationPresenter() = default;
  // Shows `notification` and returns its id; nothing when it cannot be shown
  // (no tray icon), and the engine then keeps it.
  virtual std::optional<std::uint64_t> show_notification(const PageNotification& notification,
                                                         NotificationReports reports) = 0;
  // Takes the notification `id` off the screen, if still there, without a report.
  virtual void withdraw_notification(std::uint64_t id) = 0;
};

}  // namespace mirvo::win32
