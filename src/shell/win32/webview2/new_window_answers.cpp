#include "shell/win32/webview2/new_window_answers.hpp"

#include "shell/win32/webview2/event_address.hpp"

namespace mirvo::webview2 {

void answer_new_window(const shell::NavigationHandler& handler, ICoreWebView2NewWindowRequestedEventArgs& args) {
  // A window of the runtime's own would show any site, signed in to the
  // service, outside the navigation rule: there is never one.
  args.put_Handled(TRUE);
  auto uri = read_uri(args);
  if (!uri || !handler) return;
  // The runtime has no popup blocker of its own for a web view and names no
  // frame: the rule's memory of gestures keeps a script from opening the
  // browser more than once per input of the user.
  static UINT64 requests = 0;
  BOOL user = FALSE;
  shell::Navigation request{.kind = shell::NavigationKind::new_window, .address = std::move(*uri)};
  if (SUCCEEDED(args.get_IsUserInitiated(&user)) && user) request.gesture = ++requests;
  (void)handler(request);
}

}  // namespace mirvo::webview2
