#include "shell/gtk/page_notifications.hpp"

#include <algorithm>

#include "shell/gtk/navigation_guard/wire.hpp"

namespace mirvo::gtk {
namespace {

namespace wire = navigation_guard;

constexpr char handle_key[] = "mirvo-notification-handle";

std::string text_of(const char* text) { return text ? text : ""; }

}  // namespace

PageNotifications::PageNotifications(WebKitWebView* view, DesktopNotifications& desktop, std::function<void()> clicked)
    : view_(view), desktop_(desktop), clicked_(std::move(clicked)) {
  // WebKitGTK hands the shell no `silent` flag of a notification. The guard in
  // the web process tells it first, from the service's top-level document
  // alone (realm_guard.cpp), as a user message: no page script can send one,
  // and a frame cannot reach the wrapper that does. The message comes before
  // the notification, over the same connection of the web process.
  silent_messages_ = SignalConnection(view_, g_signal_connect(view_, "user-message-received",
                                                              G_CALLBACK(&PageNotifications::on_silent_request), this));
  show_ = SignalConnection(view_, g_signal_connect(view_, "show-notification",
                                                   G_CALLBACK(&PageNotifications::on_show), this));
}

PageNotifications::~PageNotifications() {
  for (auto& [handle, shown] : shown_) desktop_.withdraw(handle);
}

// A compromised web process can send this message for any notification of
// its page: at worst it makes the chat's own notification quiet.
gboolean PageNotifications::on_silent_request(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), wire::silent_notification_message) != 0) return FALSE;
  auto* self = static_cast<PageNotifications*>(data);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return TRUE;
  const char *title, *body, *tag;
  g_variant_get(parameters, "(&s&s&s)", &title, &body, &tag);
  // A few, the latest last: a page cannot grow this by asking without showing.
  constexpr std::size_t kept = 16;
  self->silent_.push_back({title, body, tag});
  if (self->silent_.size() > kept) self->silent_.pop_front();
  return TRUE;
}

bool PageNotifications::take_silent(const SilentRequest& request) {
  auto found = std::find(silent_.begin(), silent_.end(), request);
  if (found == silent_.end()) return false;
  silent_.erase(found);
  return true;
}

gboolean PageNotifications::on_show(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  DesktopNotification shown{.title = text_of(webkit_notification_get_title(notification)),
                            .body = text_of(webkit_notification_get_body(notification))};
  shown.silent = self->take_silent({shown.title, shown.body, text_of(webkit_notification_get_tag(notification))});
  // The handle is known only once shown; the outcomes look it up then.
  auto handle = std::make_shared<std::uint64_t>(0);
  NotificationOutcome outcome{
      .clicked =
          [self, handle] {
            auto entry = self->shown_.find(*handle);
            if (entry == self->shown_.end()) return;
            GObjectPtr<WebKitNotification> clicked = std::move(entry->second.notification);
            self->shown_.erase(entry);
            webkit_notification_clicked(clicked.get());
            webkit_notification_close(clicked.get());
            if (self->clicked_) self->clicked_();
          },
      .closed =
          [self, handle] {
            auto entry = self->shown_.find(*handle);
            if (entry == self->shown_.end()) return;
            GObjectPtr<WebKitNotification> closed = std::move(entry->second.notification);
            self->shown_.erase(entry);
            webkit_notification_close(closed.get());
          },
  };
  *handle = self->desktop_.show(shown, std::move(outcome));
  g_object_ref(notification);
  auto& entry = self->shown_[*handle];
  entry.notification.reset(notification);
  // The page closed it, or a newer one of its tag replaced it.
  g_object_set_data_full(G_OBJECT(notification), handle_key, new std::uint64_t(*handle),
                         [](gpointer value) { delete static_cast<std::uint64_t*>(value); });
  entry.closed_by_page = SignalConnection(
      notification, g_signal_connect(notification, "closed", G_CALLBACK(&PageNotifications::on_closed_by_page), self));
  return TRUE;
}

void PageNotifications::on_closed_by_page(WebKitNotification* notification, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  auto* handle = static_cast<std::uint64_t*>(g_object_get_data(G_OBJECT(notification), handle_key));
  if (handle) self->forget(*handle);
}

void PageNotifications::forget(std::uint64_t handle) {
  auto entry = shown_.find(handle);
  if (entry == shown_.end()) return;
  desktop_.withdraw(handle);
  shown_.erase(entry);
}

}  // namespace mirvo::gtk
