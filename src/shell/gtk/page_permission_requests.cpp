#include "shell/gtk/page_permission_requests.hpp"

#include <algorithm>
#include <string>

#include "shell/gtk/navigation_guard/wire.hpp"

namespace mirvo::gtk {
namespace {

using shell::PageCapability;
using shell::PermissionRuling;

namespace wire = navigation_guard;

PageCapability capability_named(std::string_view name) {
  if (name == "camera") return PageCapability::camera;
  if (name == "microphone") return PageCapability::microphone;
  if (name == "display-capture") return PageCapability::screen;
  if (name == "notifications") return PageCapability::notifications;
  return PageCapability::other;
}

void answer(WebKitPermissionRequest* request, bool allowed) {
  if (allowed)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
}

}  // namespace

PagePermissionRequests::PagePermissionRequests(WebKitWebView* view, const shell::PagePermissions& permissions,
                                               shell::Shell& shell, bool mock_capture_devices,
                                               std::function<bool()> guarded)
    : view_(view), permissions_(permissions), shell_(shell), guarded_(std::move(guarded)) {
  // WebRTC gives calls where the engine is built with it (Debian 12's is not:
  // RTCPeerConnection stays undefined there).
  g_object_set(webkit_web_view_get_settings(view), "enable-media-stream", TRUE, "enable-webrtc", TRUE,
               "enable-mock-capture-devices", mock_capture_devices ? TRUE : FALSE, nullptr);
  request_ = SignalConnection(view, g_signal_connect(view, "permission-request", G_CALLBACK(on_request), this));
  query_ = SignalConnection(view, g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query), this));
  guard_query_ = SignalConnection(view,
                                  g_signal_connect(view, "user-message-received", G_CALLBACK(on_guard_query), this));
}

PagePermissionRequests::~PagePermissionRequests() {
  if (dialog_) {
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(dialog_);
  }
  // Requests still unanswered are refused when the engine lets go of them.
}

std::string PagePermissionRequests::asking_document() const {
  // The engine does not say which document asks for the camera, the
  // microphone, the screen or device names: the guard has taken those
  // functions out of every realm that does not speak for the service, so the
  // document on screen asks. A web process without its guard has taken them
  // from no one, so its requests are nobody's, and nobody's are refused.
  //
  // A compromised web process can still call the engine's own functions from
  // any frame while the service's document is on screen: its request then
  // reads as the service's, and is asked about (or allowed by an earlier
  // Allow) in the chat's name. The engine gives the shell nothing to tell the
  // two apart.
  if (!guarded_ || !guarded_()) return {};
  const char* address = webkit_web_view_get_uri(view_);
  return address ? address : "";
}

PermissionRuling PagePermissionRequests::rule(std::string_view origin, PageCapability capability) const {
  if (!permissions_.rule) return PermissionRuling::deny;
  return permissions_.rule(origin, capability);
}

gboolean PagePermissionRequests::on_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  return static_cast<PagePermissionRequests*>(data)->decide(request) ? TRUE : FALSE;
}

bool PagePermissionRequests::decide(WebKitPermissionRequest* request) {
  // Notifications have their own handler in the web view.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return false;
  const std::string origin = asking_document();
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    std::vector<PageCapability> capabilities;
    if (webkit_user_media_permission_is_for_display_device(media)) capabilities.push_back(PageCapability::screen);
    if (webkit_user_media_permission_is_for_audio_device(media)) capabilities.push_back(PageCapability::microphone);
    if (webkit_user_media_permission_is_for_video_device(media) &&
        !webkit_user_media_permission_is_for_display_device(media))
      capabilities.push_back(PageCapability::camera);
    decide_capture(request, origin, capabilities);
    return true;
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    const auto ruling = rule(origin, PageCapability::device_labels);
    answer(request, ruling == PermissionRuling::allow ||
                        (ruling == PermissionRuling::ask_user && permissions_.remembered &&
                         permissions_.remembered(shell_, PageCapability::device_labels) == true));
    return true;
  }
  switch (rule(origin, PageCapability::other)) {
    case PermissionRuling::allow:
      answer(request, true);
      return true;
    case PermissionRuling::engine_default:
    case PermissionRuling::ask_user:
      return false;
    case PermissionRuling::deny:
      break;
  }
  answer(request, false);
  return true;
}

void PagePermissionRequests::decide_capture(WebKitPermissionRequest* request, std::string_view origin,
                                            std::span<const PageCapability> capabilities) {
  std::vector<PageCapability> undecided;
  bool allowed = !capabilities.empty();
  for (PageCapability capability : capabilities) {
    switch (rule(origin, capability)) {
      case PermissionRuling::allow:
        continue;
      case PermissionRuling::ask_user:
        if (auto remembered = permissions_.remembered ? permissions_.remembered(shell_, capability) : std::nullopt) {
          allowed = allowed && *remembered;
        } else {
          undecided.push_back(capability);
        }
        continue;
      // A capture device is never left to the engine's own default.
      case PermissionRuling::deny:
      case PermissionRuling::engine_default:
        allowed = false;
        continue;
    }
  }
  if (!allowed || undecided.empty()) {
    answer(request, allowed);
  } else if (dialog_) {
    waiting_.push_back(retain(request));
  } else {
    ask(request, std::move(undecided));
  }
}

void PagePermissionRequests::ask(WebKitPermissionRequest* request, std::vector<PageCapability> undecided) {
  if (!permissions_.question || !permissions_.remember) {
    answer(request, false);
    return;
  }
  const shell::PermissionQuestion question = permissions_.question(undecided);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  dialog_ = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                   GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.text.c_str());
  if (!question.detail.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "%s", question.detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog_), question.title.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog_), question.deny.c_str(), GTK_RESPONSE_REJECT, question.allow.c_str(),
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Enter alone refuses: allowing takes a deliberate choice.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_REJECT);
  asking_ = retain(request);
  asked_ = std::move(undecided);
  g_signal_connect(dialog_, "response", G_CALLBACK(on_answer), this);
  gtk_window_present(GTK_WINDOW(dialog_));
}

void PagePermissionRequests::on_answer(GtkDialog* dialog, gint response, gpointer data) {
  auto* self = static_cast<PagePermissionRequests*>(data);
  g_signal_handlers_disconnect_by_data(dialog, self);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  self->dialog_ = nullptr;
  // Closing the dialog without a choice refuses this request only; the next
  // one asks again.
  if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT)
    for (PageCapability capability : self->asked_)
      self->permissions_.remember(self->shell_, capability, response == GTK_RESPONSE_ACCEPT);
  auto asking = std::move(self->asking_);
  self->asked_.clear();
  answer(asking.get(), response == GTK_RESPONSE_ACCEPT);
  // The answer may settle the waiting requests, or some may ask again.
  auto waiting = std::move(self->waiting_);
  self->waiting_.clear();
  for (auto& request : waiting) self->decide(request.get());
}

std::optional<WebKitPermissionState> PagePermissionRequests::state_of(std::string_view origin,
                                                                      PageCapability capability) const {
  switch (rule(origin, capability)) {
    case PermissionRuling::deny:
      return WEBKIT_PERMISSION_STATE_DENIED;
    case PermissionRuling::allow:
      return WEBKIT_PERMISSION_STATE_GRANTED;
    case PermissionRuling::ask_user: {
      auto remembered = permissions_.remembered ? permissions_.remembered(shell_, capability) : std::nullopt;
      return !remembered   ? WEBKIT_PERMISSION_STATE_PROMPT
             : *remembered ? WEBKIT_PERMISSION_STATE_GRANTED
                           : WEBKIT_PERMISSION_STATE_DENIED;
    }
    case PermissionRuling::engine_default:
      break;
  }
  return std::nullopt;
}

gboolean PagePermissionRequests::on_query(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer data) {
  auto* self = static_cast<PagePermissionRequests*>(data);
  const PageCapability capability = capability_named(webkit_permission_state_query_get_name(query));
  // WebKitGTK names the top-level document's origin whoever asks: a frame of
  // another site, its fresh realms and workers included. Such a query cannot
  // be told from the service's, so for the program's own permissions it is
  // nobody's; the service's realms learn the truth from the guard
  // (on_guard_query). No guard reaches a worker: with WebKitGTK 2.50 a
  // foreign frame's worker reads "prompt" (the engine shows a frame of
  // another site a denial so) whatever the chat's answers, and the service's
  // own workers read "denied".
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  GCharPtr origin_text(origin && capability == PageCapability::other ? webkit_security_origin_to_string(origin)
                                                                     : nullptr);
  const auto state = self->state_of(origin_text ? origin_text.get() : "", capability);
  if (!state) return FALSE;
  webkit_permission_state_query_finish(query, *state);
  return TRUE;
}

gboolean PagePermissionRequests::on_guard_query(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), wire::permission_state_message) != 0) return FALSE;
  auto* self = static_cast<PagePermissionRequests*>(data);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const PageCapability capability = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                                        ? capability_named(g_variant_get_string(parameters, nullptr))
                                        : PageCapability::other;
  // Asked by a realm that speaks for the service (realm_guard.cpp), in the
  // document on screen. A compromised web process can ask from any frame and
  // learn the chat's states; it cannot change them this way.
  std::optional<WebKitPermissionState> state;
  if (capability != PageCapability::other) state = self->state_of(self->asking_document(), capability);
  const char* told = "denied";
  if (state == WEBKIT_PERMISSION_STATE_GRANTED) told = "granted";
  if (state == WEBKIT_PERMISSION_STATE_PROMPT) told = "prompt";
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(wire::permission_state_message, g_variant_new_string(told)));
  return TRUE;
}

}  // namespace mirvo::gtk
