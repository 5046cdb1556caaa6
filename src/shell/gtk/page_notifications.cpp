#include "shell/gtk/page_notifications.hpp"

#include <algorithm>

#include "shell/json_value.hpp"

namespace mirvo::gtk {
namespace {

constexpr char silent_handler_name[] = "mirvoSilentNotification";

// WebKitGTK hands the shell no `silent` flag of a notification. The page's
// constructor tells it first, in the page's own world: a page can only make
// its own notifications quiet this way, which {silent: true} does anyway, and
// other sites' notifications are refused before they get here. The message
// arrives before the notification, over the same connection of the web
// process.
constexpr char silent_script[] = R"js((() => {
  if (typeof Notification !== 'function' || !window.webkit || !window.webkit.messageHandlers) return;
  const handler = window.webkit.messageHandlers.mirvoSilentNotification;
  if (!handler) return;
  const text = value => value === undefined || value === null ? '' : String(value);
  window.Notification = new Proxy(Notification, {
    construct(target, args, newTarget) {
      const options = args[1];
      if (options && options.silent)
        handler.postMessage(JSON.stringify({title: text(args[0]), body: text(options.body), tag: text(options.tag)}));
      return Reflect.construct(target, args, newTarget);
    }
  });
})();)js";

constexpr char handle_key[] = "mirvo-notification-handle";

std::string text_of(const char* text) { return text ? text : ""; }

}  // namespace

PageNotifications::PageNotifications(WebKitWebView* view, DesktopNotifications& desktop, std::function<void()> clicked)
    : view_(view), desktop_(desktop), clicked_(std::move(clicked)) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  WebKitUserScript* script = webkit_user_script_new(silent_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  const std::string signal = std::string("script-message-received::") + silent_handler_name;
  silent_messages_ = SignalConnection(
      manager, g_signal_connect(manager, signal.c_str(), G_CALLBACK(&PageNotifications::on_silent_request), this));
  webkit_user_content_manager_register_script_message_handler(manager, silent_handler_name);
  show_ = SignalConnection(view_, g_signal_connect(view_, "show-notification",
                                                   G_CALLBACK(&PageNotifications::on_show), this));
}

PageNotifications::~PageNotifications() {
  webkit_user_content_manager_unregister_script_message_handler(webkit_web_view_get_user_content_manager(view_),
                                                                silent_handler_name);
  for (auto& [handle, shown] : shown_) desktop_.withdraw(handle);
}

void PageNotifications::on_silent_request(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  const auto request = shell::json::parse(text.get());
  if (!request || !request->is_object()) return;
  SilentRequest silent;
  for (auto [name, field] : {std::pair{"title", &silent.title}, {"body", &silent.body}, {"tag", &silent.tag}}) {
    const shell::json::Value* member = request->find(name);
    if (!member || !member->is_string()) return;
    *field = member->string();
  }
  // A few, the latest last: a page cannot grow this by asking without showing.
  constexpr std::size_t kept = 16;
  self->silent_.push_back(std::move(silent));
  if (self->silent_.size() > kept) self->silent_.pop_front();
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
