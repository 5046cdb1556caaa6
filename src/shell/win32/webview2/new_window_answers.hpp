// What the host does with a page's request for a new window: the runtime never
// opens one of its own.
#pragma once

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/all.hpp"
#include "shell/win32/webview2/user_input.hpp"

namespace mirvo::webview2 {

// Marks every request handled, so that no window opens, and puts its address
// before the program's rule, which may hand it to the desktop.
void answer_new_window(const shell::NavigationHandler& handler, const UserInput& input,
                       ICoreWebView2NewWindowRequestedEventArgs& args);

}  // namespace mirvo::webview2
