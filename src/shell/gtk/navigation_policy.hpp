// Puts every navigation of the top-level document, server redirects included,
// before the program's navigation handler; frames load freely.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell.hpp"

namespace mirvo::gtk {

class NavigationPolicy {
 public:
  NavigationPolicy(WebKitWebView* view, shell::NavigationHandler handler);
  NavigationPolicy(const NavigationPolicy&) = delete;
  NavigationPolicy& operator=(const NavigationPolicy&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data);

  bool allows(const char* uri);

  shell::NavigationHandler handler_;
};

}  // namespace mirvo::gtk
