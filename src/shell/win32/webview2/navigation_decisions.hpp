// What the host does with the start of a top-level navigation: the program's
// navigation rule decides it.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/all.hpp"
#include "shell/win32/webview2/user_input.hpp"

namespace mirvo::webview2 {

// The navigation under way that the user started, and the input that did.
struct UserStartedNavigation {
  UINT64 navigation_id = 0;
  std::optional<std::uint64_t> gesture;
};

// Cancels the navigation when the handler refuses it, or when the runtime
// does not hand its address over. `user_started` keeps the navigation under
// way that the user started, so that its server redirects carry its gesture.
void decide_navigation(const shell::NavigationHandler& handler, const UserInput& input,
                       std::optional<UserStartedNavigation>& user_started,
                       ICoreWebView2NavigationStartingEventArgs& args);

}  // namespace mirvo::webview2
