// What the host does with the web view's page events: top-level navigations,
// requests for new windows, page bridge messages and requests of the local
// origin.
#pragma once

#include <optional>

#include "shell/shell.hpp"
#include "shell/win32/web_view_host.hpp"
#include "shell/win32/webview2/com/all.hpp"

namespace mirvo::webview2 {

// The local origin, answered inside the process.
inline constexpr wchar_t local_origin_filter[] = L"http://mirvo.localhost/*";

// Cancels the navigation when the handler refuses it. An address that the URL
// parser cannot read is cancelled too; a web one is handed to `opener`
// unchanged. `user_started` keeps the id of the navigation under way that the
// user started, so that its server redirects carry the same gesture.
void decide_navigation(const shell::NavigationHandler& handler, shell::UrlOpener* opener,
                       std::optional<UINT64>& user_started, ICoreWebView2NavigationStartingEventArgs& args);

// Marks every request handled, so that no window opens, and hands web, mail
// and telephone addresses that the user asked for (a gesture) to `opener`;
// other addresses and requests of scripts alone are dropped.
void answer_new_window(shell::UrlOpener* opener, ICoreWebView2NewWindowRequestedEventArgs& args);

// A bridge request from a page: checked against the key, handed to the command
// handler, and the reply posted back as a string message.
void answer_bridge_message(const win32::WebViewHostOptions& options, ICoreWebView2& web_view,
                           ICoreWebView2WebMessageReceivedEventArgs& args);

// A request of the local origin, answered from the embedded assets.
void answer_local_request(const shell::AssetLookup& assets, ICoreWebView2Environment& environment,
                          ICoreWebView2WebResourceRequestedEventArgs& args);

}  // namespace mirvo::webview2
