#include "shell/win32/webview2/new_window_answers.hpp"

#include <string_view>

#include "shell/win32/webview2/event_address.hpp"

namespace mirvo::webview2 {
namespace {

// What a request for a new window may hand to the desktop: web, mail and
// telephone addresses. Anything else (javascript:, file:, data:, blob:) is
// dropped.
bool opens_outside(std::string_view scheme) {
  return is_web_scheme(scheme) || scheme == "mailto" || scheme == "tel";
}

}  // namespace

void answer_new_window(shell::UrlOpener* opener, ICoreWebView2NewWindowRequestedEventArgs& args) {
  // A window of the runtime's own would show any site, signed in to the
  // service, outside the navigation rule: there is never one.
  args.put_Handled(TRUE);
  // The runtime has no popup blocker of its own for a web view: a script
  // (of any frame) could open the browser as often as it likes. Only the
  // user's own gesture (a middle click, a link with a target) opens it.
  BOOL user = FALSE;
  if (FAILED(args.get_IsUserInitiated(&user)) || !user) return;
  const auto uri = read_uri(args);
  // Handled either way: the page has no one to report a failure to.
  if (uri && opener && opens_outside(scheme_of(*uri))) (void)opener->open_url(*uri);
}

}  // namespace mirvo::webview2
