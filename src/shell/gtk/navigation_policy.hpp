// Puts every navigation of the top-level document, server redirects included,
// before the program's navigation handler; frames load freely.
//
// WebKitGTK says which frame navigates only at the response of a main
// resource, so that is where the rule is applied exactly. Two checks back it
// up for loads that are stopped early or never get a response: a server
// redirect of the top-level document is judged as soon as the view reports
// it, and a top-level load that fails (an unreachable host) is judged at its
// failure, so that its address still reaches the default browser instead of
// an error page.
//
// What remains: the navigation action, which WebKit offers before any request
// is sent, does not say whether the top-level document or a frame navigates
// (its frame name is the link's target, not the navigating frame), so a
// refusal there would also refuse frames of other hosts. A refused host can
// therefore still receive the request, or the redirected request, before the
// load is stopped; it never gets its page into the window.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class NavigationPolicy {
 public:
  // `opener` receives web addresses that the URL parser cannot read; they are
  // refused too. `view` must outlive this.
  NavigationPolicy(WebKitWebView* view, shell::NavigationHandler handler, shell::UrlOpener& opener);
  NavigationPolicy(const NavigationPolicy&) = delete;
  NavigationPolicy& operator=(const NavigationPolicy&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data);

  // Asks the rule; a refused address has been handed on when this returns false.
  bool allows(const char* uri);
  // Whether the current top-level load may go on. Whichever check refuses it
  // first hands the address on; the later ones only keep the page.
  bool may_load(const char* uri);

  shell::NavigationHandler handler_;
  shell::UrlOpener& opener_;
  bool refused_this_load_ = false;
  SignalConnection decide_policy_;
  SignalConnection load_changed_;
  SignalConnection load_failed_;
};

}  // namespace mirvo::gtk
