#include "shell/win32/webview2/navigation_decisions.hpp"

#include <string>

#include "shell/win32/webview2/event_address.hpp"

namespace mirvo::webview2 {

void decide_navigation(const shell::NavigationHandler& handler, const UserInput& input,
                       std::optional<UserStartedNavigation>& user_started,
                       ICoreWebView2NavigationStartingEventArgs& args) {
  if (!handler) return;
  // A target that cannot be read cannot be judged either.
  auto uri = read_uri(args);
  if (!uri) {
    args.put_Cancel(TRUE);
    return;
  }
  // The gesture is the user's input, not the navigation: a frame that the
  // user clicked once may start user-initiated navigations by script again
  // and again, and they all answer that one input. A server redirect answers
  // the input that started its navigation, whatever the runtime says of the
  // hop itself; a new navigation without one answers none.
  BOOL user_initiated = FALSE;
  BOOL redirected = FALSE;
  UINT64 navigation_id = 0;
  shell::Navigation navigation{.address = std::move(*uri)};
  if (SUCCEEDED(args.get_NavigationId(&navigation_id))) {
    const bool redirect = SUCCEEDED(args.get_IsRedirected(&redirected)) && redirected;
    if (SUCCEEDED(args.get_IsUserInitiated(&user_initiated)) && user_initiated)
      user_started = UserStartedNavigation{navigation_id, gesture_of(true, input)};
    else if (!redirect)
      user_started.reset();
    if (user_started && user_started->navigation_id == navigation_id) navigation.gesture = user_started->gesture;
  }
  if (!handler(navigation)) args.put_Cancel(TRUE);
}

}  // namespace mirvo::webview2
