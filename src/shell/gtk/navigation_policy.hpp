// Puts every navigation of the top-level document, server redirects included,
// and every request for a new window before the program's navigation handler;
// frames load freely.
//
// The navigation guard in the web process (navigation_guard.hpp) asks before
// each request of the top-level document leaves, so a refused site receives
// nothing. The checks of the engine's own signals stay as a second line: the
// response of a main resource (the only place where WebKitGTK says which frame
// navigates), a server redirect as soon as the view reports it, and a
// top-level load that fails before any response (an unreachable host, an
// address the engine cannot show such as mailto:), so that its address still
// reaches its handler instead of an error page.
//
// The rule hears who asked for each navigation: the engine's decision for a
// navigation, taken before any request, says whether a user's input started
// it and carries the starting document's address as its referrer. That
// decision does not say which frame moves, so it is kept by address until the
// top-level request it belongs to comes; a top-level request with no such
// decision is judged as asked for by no one.
//
// A web process whose guard did not start (a broken or foreign library in the
// guard's folder) or was cut off has no one to ask before its requests leave:
// until a guard is there again, every navigation to anything but the
// service's pages is refused before its request, frames' included.
//
// The local origin serves frames and fetches of the service; it never becomes
// the top-level document, whatever the rule says of its scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/navigation_guard.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class NavigationPolicy {
 public:
  // `view` must outlive this.
  NavigationPolicy(WebKitWebView* view, shell::NavigationHandler handler);
  NavigationPolicy(const NavigationPolicy&) = delete;
  NavigationPolicy& operator=(const NavigationPolicy&) = delete;

  // Whether the view's web process has its guard now (see navigation_guard.hpp).
  bool guarded() const { return guard_.guarded(); }

 private:
  // Who asked for a navigation, as its decision said.
  struct Asked {
    std::string address;
    std::optional<std::uint64_t> gesture;
    std::string initiator;
  };

  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data);
  static gboolean on_input(GtkWidget* widget, GdkEvent* event, gpointer data);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);

  // Who asked for `action`, as the engine's decision says.
  Asked asked_by(WebKitNavigationAction* action) const;
  // A request for a new window never opens one; the rule may hand its address on.
  void ask_for_window(WebKitNavigationAction* action);

  // Asks the rule about `uri` as `asked` started it; a refused address has
  // been handed on (or not) when this returns false.
  bool allows(const char* uri, const Asked& asked);
  // Whether the current top-level load may go on. Whichever check refuses it
  // first hands the address on; the later ones only keep the page.
  bool may_load(const char* uri);
  // The guard's question, before the request of a top-level load leaves.
  bool may_request(const char* uri, navigation_guard::Kind kind);
  // Takes the decision kept for `uri`; an empty one when there is none.
  Asked take_asked(const char* uri);
  void warn_unguarded();

  WebKitWebView* view_;
  shell::NavigationHandler handler_;
  // Presses of keys and mouse buttons and touches in the view: a gesture is
  // known by the count when the engine reports it.
  std::uint64_t inputs_ = 0;
  // Decisions not yet matched to a top-level request, oldest first.
  std::deque<Asked> asked_;
  // The top-level load under way: its redirects were asked for by the same.
  Asked current_;
  bool refused_this_load_ = false;
  std::string refused_address_;  // what was refused in this load, once refused_this_load_
  bool warned_unguarded_ = false;
  SignalConnection decide_policy_;
  SignalConnection create_;
  SignalConnection load_changed_;
  SignalConnection load_failed_;
  SignalConnection button_press_;
  SignalConnection key_press_;
  SignalConnection touch_;
  NavigationGuardChannels guard_;
};

}  // namespace mirvo::gtk
