// What the host does with the start of a top-level navigation: the program's
// navigation rule decides it.
#pragma once

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/all.hpp"

namespace mirvo::webview2 {

// Cancels the navigation when the handler refuses it. An address that the URL
// parser cannot read is cancelled too; a web one is handed to `opener`
// unchanged.
void decide_navigation(const shell::NavigationHandler& handler, shell::UrlOpener* opener,
                       ICoreWebView2NavigationStartingEventArgs& args);

}  // namespace mirvo::webview2
