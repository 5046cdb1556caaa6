// Makes an asynchronous WebView2 call synchronous for its caller: runs a
// nested message loop on the UI thread until a completion handler has fired.
#pragma once

#include <windows.h>

namespace mirvo::webview2 {

// Dispatches messages until `done` turns true. A WM_QUIT that arrives
// meanwhile is posted again for the outer loop and ends the wait with
// HRESULT_FROM_WIN32(ERROR_CANCELLED).
HRESULT pump_until(const bool& done);

}  // namespace mirvo::webview2
