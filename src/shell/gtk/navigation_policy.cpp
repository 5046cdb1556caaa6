#include "shell/gtk/navigation_policy.hpp"

#include <cstdio>
#include <cstring>
#include <utility>

#include "shell/gtk/navigation_guard/wire.hpp"
#include "shell/local_origin.hpp"

namespace mirvo::gtk {
namespace {

// Decisions kept for top-level requests still to come. Frames' decisions
// fill it too; one pushed out only costs its top-level request the gesture.
constexpr std::size_t remembered_decisions = 64;

}  // namespace

NavigationPolicy::NavigationPolicy(WebKitWebView* view, shell::NavigationHandler handler)
    : view_(view),
      handler_(std::move(handler)),
      decide_policy_(view, g_signal_connect(view, "decide-policy", G_CALLBACK(&NavigationPolicy::on_decide_policy), this)),
      create_(view, g_signal_connect(view, "create", G_CALLBACK(&NavigationPolicy::on_create), this)),
      load_changed_(view, g_signal_connect(view, "load-changed", G_CALLBACK(&NavigationPolicy::on_load_changed), this)),
      load_failed_(view, g_signal_connect(view, "load-failed", G_CALLBACK(&NavigationPolicy::on_load_failed), this)),
      button_press_(view, g_signal_connect(view, "button-press-event", G_CALLBACK(&NavigationPolicy::on_input), this)),
      key_press_(view, g_signal_connect(view, "key-press-event", G_CALLBACK(&NavigationPolicy::on_input), this)),
      touch_(view, g_signal_connect(view, "touch-event", G_CALLBACK(&NavigationPolicy::on_input), this)),
      guard_(view, [this](const char* uri, navigation_guard::Kind kind) { return may_request(uri, kind); }) {}

gboolean NavigationPolicy::on_input(GtkWidget*, GdkEvent* event, gpointer data) {
  // A touch counts once, when the finger comes down.
  if (event->type == GDK_TOUCH_UPDATE || event->type == GDK_TOUCH_END || event->type == GDK_TOUCH_CANCEL) return FALSE;
  ++static_cast<NavigationPolicy*>(data)->inputs_;
  return FALSE;
}

NavigationPolicy::Asked NavigationPolicy::asked_by(WebKitNavigationAction* action) const {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  Asked asked{.address = uri ? uri : ""};
  // The engine's word alone is not enough: a gesture is one of the user's
  // presses in this view, counted here.
  if (webkit_navigation_action_is_user_gesture(action) && inputs_ > 0) asked.gesture = inputs_;
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  if (const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr)
    asked.initiator = referrer;
  return asked;
}

void NavigationPolicy::ask_for_window(WebKitNavigationAction* action) {
  if (!handler_) return;
  Asked asked = asked_by(action);
  // Never a window of the engine's own: the rule hands the address on or not.
  (void)handler_({.kind = shell::NavigationKind::new_window,
                  .address = std::move(asked.address),
                  .gesture = asked.gesture,
                  .initiator = std::move(asked.initiator)});
}

// window.open() asks for the new view directly, without a policy decision;
// returning no view leaves the opener's page with a null window.
GtkWidget* NavigationPolicy::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  static_cast<NavigationPolicy*>(data)->ask_for_window(action);
  return nullptr;
}

bool NavigationPolicy::allows(const char* uri, const Asked& asked) {
  if (!uri) return true;
  // A window on the local page would have no way back to the service.
  if (g_strcmp0(g_uri_peek_scheme(uri), shell::local_scheme) == 0) return false;
  if (!handler_) return true;
  return handler_({.address = uri, .gesture = asked.gesture, .initiator = asked.initiator});
}

NavigationPolicy::Asked NavigationPolicy::take_asked(const char* uri) {
  for (auto kept = asked_.rbegin(); kept != asked_.rend(); ++kept) {
    if (kept->address != uri) continue;
    Asked found = std::move(*kept);
    asked_.erase(std::next(kept).base());
    return found;
  }
  return {.address = uri};
}

bool NavigationPolicy::may_load(const char* uri) {
  const std::string address = uri ? uri : "";
  if (refused_this_load_ && refused_address_ == address) return false;
  if (allows(uri, current_.address == address ? current_ : take_asked(address.c_str()))) return true;
  refused_this_load_ = true;
  refused_address_ = address;
  return false;
}

bool NavigationPolicy::may_request(const char* uri, navigation_guard::Kind kind) {
  if (kind == navigation_guard::Kind::first_request) {
    // A new load, which the view may not have reported yet: what an earlier
    // load refused does not answer for it. A request whose decision cannot
    // be found was asked for by no one: only the service's pages pass.
    current_ = take_asked(uri);
    refused_this_load_ = false;
  }
  // The guard asks on a socket of its own, so the view may report a redirect
  // before or after the guard asks about it; whichever comes first refuses it
  // and hands the address on, the other only keeps it refused.
  if (refused_this_load_ && refused_address_ == uri) return false;
  // A redirect was asked for by whoever asked for the load.
  if (allows(uri, current_)) return true;
  refused_this_load_ = true;
  refused_address_ = uri;
  return false;
}

void NavigationPolicy::warn_unguarded() {
  if (std::exchange(warned_unguarded_, true)) return;
  std::fputs("Mirvo: the web process runs without its navigation guard (the guard's library did not load, or it "
             "was cut off); only the service's own pages load in the window until it is back\n",
             stderr);
}

gboolean NavigationPolicy::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<NavigationPolicy*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    self->ask_for_window(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // Frames' navigations too: this decision does not say which frame moves.
    Asked asked = self->asked_by(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    if (asked.address.empty()) return FALSE;
    const std::string uri = asked.address;
    if (!self->guard_.guarded()) {
      // No guard will ask before the request leaves, and this decision does
      // not say whether the top-level document moves: only the service's own
      // pages go on, and only a user's input hands an address on.
      asked.initiator.clear();
      if (!self->allows(uri.c_str(), asked)) {
        self->warn_unguarded();
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    self->asked_.push_back(std::move(asked));
    if (self->asked_.size() > remembered_decisions) self->asked_.pop_front();
    return FALSE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
  if (self->may_load(webkit_uri_request_get_uri(request))) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void NavigationPolicy::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<NavigationPolicy*>(data);
  if (event == WEBKIT_LOAD_STARTED) self->refused_this_load_ = false;
  // The view's address is the redirect's target by now. Stopping here keeps
  // the other host's answer from ever reaching the response check.
  if (event == WEBKIT_LOAD_REDIRECTED && !self->may_load(webkit_web_view_get_uri(view)))
    webkit_web_view_stop_loading(view);
}

gboolean NavigationPolicy::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<NavigationPolicy*>(data);
  // The guard refused the load before its request left and has handed the
  // address on; the load fails at once, with nothing to show for it.
  if (g_strcmp0(uri, navigation_guard::refused_address) == 0) return TRUE;
  // A load refused at its response (or turned into a download) ends as
  // "interrupted by policy change"; the page that was there stays, with no
  // error page over it.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  // A cancelled load was stopped by us at a redirect, or replaced by another
  // load; the engine shows nothing for it either way.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  // Any other failure came before a response (an unreachable host, a broken
  // certificate, an address the engine cannot show such as mailto: or an
  // unknown scheme), so the rule has not seen this address yet.
  return self->may_load(uri) ? FALSE : TRUE;
}

}  // namespace mirvo::gtk
