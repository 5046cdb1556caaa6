// Puts every navigation of the top-level document, server redirects included,
// before the program's navigation handler; frames load freely.
//
// The navigation guard in the web process (navigation_guard.hpp) asks before
// each request of the top-level document leaves, so a refused site receives
// nothing. The checks of the engine's own signals stay as a second line, for
// a web process without the guard: the response of a main resource (the only
// place where WebKitGTK says which frame navigates), a server redirect as soon
// as the view reports it, and a top-level load that fails before any response
// (an unreachable host), so that its address still reaches the default browser
// instead of an error page.
//
// The local origin serves frames and fetches of the service; it never becomes
// the top-level document, whatever the rule says of its scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/navigation_guard.hpp"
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
  // The guard's question, before the request of a top-level load leaves.
  bool may_request(const char* uri, navigation_guard::Kind kind);

  shell::NavigationHandler handler_;
  shell::UrlOpener& opener_;
  bool refused_this_load_ = false;
  std::string refused_address_;  // what was refused in this load, once refused_this_load_
  // Addresses of navigations that the engine has started and the guard has
  // not asked about yet, oldest first.
  std::deque<std::string> started_navigations_;
  SignalConnection decide_policy_;
  SignalConnection load_changed_;
  SignalConnection load_failed_;
  NavigationGuardChannels guard_;
};

}  // namespace mirvo::gtk
