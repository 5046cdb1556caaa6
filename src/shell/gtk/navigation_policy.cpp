#include "shell/gtk/navigation_policy.hpp"

#include <algorithm>
#include <cstring>

#include "shell/gtk/navigation_guard/wire.hpp"
#include "shell/local_origin.hpp"

namespace mirvo::gtk {

NavigationPolicy::NavigationPolicy(WebKitWebView* view, shell::NavigationHandler handler, shell::UrlOpener& opener)
    : handler_(std::move(handler)),
      opener_(opener),
      decide_policy_(view, g_signal_connect(view, "decide-policy", G_CALLBACK(&NavigationPolicy::on_decide_policy), this)),
      load_changed_(view, g_signal_connect(view, "load-changed", G_CALLBACK(&NavigationPolicy::on_load_changed), this)),
      load_failed_(view, g_signal_connect(view, "load-failed", G_CALLBACK(&NavigationPolicy::on_load_failed), this)),
      guard_(view, [this](const char* uri, navigation_guard::Kind kind) { return may_request(uri, kind); }) {}

bool NavigationPolicy::allows(const char* uri) {
  if (!uri) return true;
  // A window on the local page would have no way back to the service.
  if (g_strcmp0(g_uri_peek_scheme(uri), shell::local_scheme) == 0) return false;
  if (!handler_) return true;
  if (auto target = url::parse(uri)) return handler_(*target);
  // WebKit reads some addresses that our parser refuses, such as a host with
  // a code point whose mapping a newer Unicode changed. A web address that the rule
  // cannot judge does not load in the window; the default browser gets it as
  // WebKit wrote it.
  const char* scheme = g_uri_peek_scheme(uri);
  if (!scheme || (std::strcmp(scheme, "http") != 0 && std::strcmp(scheme, "https") != 0)) return true;
  // Refused either way: the page has no one to report a failure to.
  (void)opener_.open_url(uri);
  return false;
}

bool NavigationPolicy::may_load(const char* uri) {
  if (refused_this_load_) return false;
  if (allows(uri)) return true;
  refused_this_load_ = true;
  refused_address_ = uri ? uri : "";
  return false;
}

bool NavigationPolicy::may_request(const char* uri, navigation_guard::Kind kind) {
  // The engine decides every navigation here before its first request, so a
  // first request to an address with no navigation started is the page's
  // own (a fetch), which the rule does not govern.
  if (kind == navigation_guard::Kind::first_request) {
    auto started = std::ranges::find(started_navigations_, uri);
    if (started == started_navigations_.end()) return true;
    started_navigations_.erase(started);
    // A new load, which the view may not have reported yet: what an earlier
    // load refused does not answer for it.
    refused_this_load_ = false;
  }
  // The guard asks on a socket of its own, so the view may report a redirect
  // before or after the guard asks about it; whichever comes first refuses it
  // and hands the address on, the other only keeps it refused.
  if (refused_this_load_ && refused_address_ == uri) return false;
  if (allows(uri)) return true;
  refused_this_load_ = true;
  refused_address_ = uri;
  return false;
}

gboolean NavigationPolicy::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<NavigationPolicy*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // Frames' navigations too: this decision does not say which frame moves.
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* request =
        webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
    constexpr std::size_t remembered = 32;
    if (const char* uri = webkit_uri_request_get_uri(request)) self->started_navigations_.emplace_back(uri);
    if (self->started_navigations_.size() > remembered) self->started_navigations_.pop_front();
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
  // certificate), so the rule has not seen this address yet.
  return self->may_load(uri) ? FALSE : TRUE;
}

}  // namespace mirvo::gtk
