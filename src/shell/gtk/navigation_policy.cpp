#include "shell/gtk/navigation_policy.hpp"

namespace mirvo::gtk {

NavigationPolicy::NavigationPolicy(WebKitWebView* view, shell::NavigationHandler handler)
    : handler_(std::move(handler)) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(&NavigationPolicy::on_decide_policy), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(&NavigationPolicy::on_load_failed), this);
}

bool NavigationPolicy::allows(const char* uri) {
  if (!handler_ || !uri) return true;
  auto target = url::parse(uri);
  // WebKit only navigates to addresses it could parse; one our parser refuses
  // is left to the engine rather than guessed at.
  if (!target) return true;
  return handler_(*target);
}

gboolean NavigationPolicy::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<NavigationPolicy*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // The navigation action does not say which frame navigates (WebKitGTK 4.1
  // has no main-frame flag there), so the top-level document is judged when
  // its main resource answers. That is exact about the frame; frames of other
  // hosts keep loading.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
  if (self->allows(webkit_uri_request_get_uri(request))) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean NavigationPolicy::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer) {
  // A refused navigation ends as "interrupted by policy change"; the page that
  // was there stays, with no error page over it.
  return g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

}  // namespace mirvo::gtk
