#include "shell/win32/webview2/navigation_decisions.hpp"

#include <string>

#include "shell/win32/webview2/event_address.hpp"

namespace mirvo::webview2 {

void decide_navigation(const shell::NavigationHandler& handler, std::optional<UINT64>& user_started,
                       ICoreWebView2NavigationStartingEventArgs& args) {
  if (!handler) return;
  // A target that cannot be read cannot be judged either.
  auto uri = read_uri(args);
  if (!uri) {
    args.put_Cancel(TRUE);
    return;
  }
  // A navigation and its redirects share one id, so one user-initiated
  // navigation counts as one gesture. A server redirect answers the input
  // that started the navigation, whatever the runtime says of the hop
  // itself; a new navigation without one answers none.
  BOOL user_initiated = FALSE;
  BOOL redirected = FALSE;
  UINT64 navigation_id = 0;
  shell::Navigation navigation{.address = std::move(*uri)};
  if (SUCCEEDED(args.get_NavigationId(&navigation_id))) {
    const bool redirect = SUCCEEDED(args.get_IsRedirected(&redirected)) && redirected;
    if (SUCCEEDED(args.get_IsUserInitiated(&user_initiated)) && user_initiated)
      user_started = navigation_id;
    else if (!redirect)
      user_started.reset();
    if (user_started == navigation_id) navigation.gesture = navigation_id;
  }
  if (!handler(navigation)) args.put_Cancel(TRUE);
}

}  // namespace mirvo::webview2
