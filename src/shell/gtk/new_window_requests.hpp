// Requests for a new window never open one. A link with target "_blank" in a
// frame (where the page bridge is absent and the link-click script leaves the
// click alone) and window.open() hand web, mail and telephone addresses to the
// desktop's default handler; any other address is dropped.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class NewWindowRequests {
 public:
  // `view` must outlive this.
  NewWindowRequests(WebKitWebView* view, shell::UrlOpener& opener);
  NewWindowRequests(const NewWindowRequests&) = delete;
  NewWindowRequests& operator=(const NewWindowRequests&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);

  void hand_on(WebKitNavigationAction* action);

  shell::UrlOpener& opener_;
  SignalConnection decide_policy_;
  SignalConnection create_;
};

}  // namespace mirvo::gtk
