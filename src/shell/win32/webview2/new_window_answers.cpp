#include "shell/win32/webview2/new_window_answers.hpp"

#include "shell/win32/webview2/event_address.hpp"

namespace mirvo::webview2 {

void answer_new_window(const shell::NavigationHandler& handler, const UserInput& input,
                       ICoreWebView2NewWindowRequestedEventArgs& args) {
  // A window of the runtime's own would show any site, signed in to the
  // service, outside the navigation rule: there is never one.
  args.put_Handled(TRUE);
  auto uri = read_uri(args);
  if (!uri || !handler) return;
  // The runtime has no popup blocker of its own for a web view and names no
  // frame: the rule's memory of gestures, fed the user's real inputs, keeps a
  // script from opening the browser more than once per input.
  BOOL user = FALSE;
  shell::Navigation request{.kind = shell::NavigationKind::new_window, .address = std::move(*uri)};
  request.gesture = gesture_of(SUCCEEDED(args.get_IsUserInitiated(&user)) && user, input);
  (void)handler(request);
}

}  // namespace mirvo::webview2
