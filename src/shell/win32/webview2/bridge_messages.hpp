// What the host does with the page bridge's messages: each request goes to the
// program's command handler and its reply goes back to the page.
#pragma once

#include "shell/win32/web_view_host.hpp"
#include "shell/win32/webview2/com/all.hpp"

namespace mirvo::webview2 {

// A bridge request from a page: checked against the key, handed to the command
// handler, and the reply posted back as a string message.
void answer_bridge_message(const win32::WebViewHostOptions& options, ICoreWebView2& web_view,
                           ICoreWebView2WebMessageReceivedEventArgs& args);

}  // namespace mirvo::webview2
