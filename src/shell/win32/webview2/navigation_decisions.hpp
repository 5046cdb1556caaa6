// What the host does with the start of a top-level navigation: the program's
// navigation rule decides it.
#pragma once

#include <optional>

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/all.hpp"

namespace mirvo::webview2 {

// Cancels the navigation when the handler refuses it, or when the runtime
// does not hand its address over. `user_started` keeps the id of the
// navigation under way that the user started, so that its server redirects
// carry the same gesture.
void decide_navigation(const shell::NavigationHandler& handler, std::optional<UINT64>& user_started,
                       ICoreWebView2NavigationStartingEventArgs& args);

}  // namespace mirvo::webview2
