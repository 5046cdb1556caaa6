// What the host does with a page's request for a new window: the runtime never
// opens one of its own.
#pragma once

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/all.hpp"

namespace mirvo::webview2 {

// Marks every request handled, so that no window opens, and hands web, mail
// and telephone addresses that the user asked for (a gesture) to `opener`;
// other addresses and requests of scripts alone are dropped.
void answer_new_window(shell::UrlOpener* opener, ICoreWebView2NewWindowRequestedEventArgs& args);

}  // namespace mirvo::webview2
