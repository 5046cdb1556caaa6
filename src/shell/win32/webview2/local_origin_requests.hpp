// What the host does with requests of the local origin: the program's embedded
// assets answer them inside the process, with no server.
#pragma once

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/all.hpp"

namespace mirvo::webview2 {

// The local origin, answered inside the process.
inline constexpr wchar_t local_origin_filter[] = L"http://mirvo.localhost/*";

// A request of the local origin, answered from the embedded assets.
void answer_local_request(const shell::AssetLookup& assets, ICoreWebView2Environment& environment,
                          ICoreWebView2WebResourceRequestedEventArgs& args);

}  // namespace mirvo::webview2
