#include "shell/gtk/new_window_requests.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace mirvo::gtk {
namespace {

bool openable(const char* uri) {
  constexpr std::array<std::string_view, 4> schemes{"http", "https", "mailto", "tel"};
  // The scheme comes back in lower case.
  const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
  return scheme && std::ranges::find(schemes, std::string_view(scheme)) != schemes.end();
}

}  // namespace

NewWindowRequests::NewWindowRequests(WebKitWebView* view, shell::UrlOpener& opener)
    : opener_(opener),
      decide_policy_(view,
                     g_signal_connect(view, "decide-policy", G_CALLBACK(&NewWindowRequests::on_decide_policy), this)),
      create_(view, g_signal_connect(view, "create", G_CALLBACK(&NewWindowRequests::on_create), this)) {}

void NewWindowRequests::hand_on(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // No window opens either way: the page has no one to report a failure to.
  if (openable(uri)) (void)opener_.open_url(uri);
}

gboolean NewWindowRequests::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  static_cast<NewWindowRequests*>(data)->hand_on(webkit_navigation_policy_decision_get_navigation_action(navigation));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open() asks for the new view directly, without a policy decision;
// returning no view leaves the opener's page with a null window.
GtkWidget* NewWindowRequests::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  static_cast<NewWindowRequests*>(data)->hand_on(action);
  return nullptr;
}

}  // namespace mirvo::gtk
