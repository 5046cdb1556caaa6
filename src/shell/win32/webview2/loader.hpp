// The two loader operations the host needs. A WebView2Loader.dll placed beside
// the executable is used when present; otherwise the project's own loader
// finds the runtime (runtime_locator) and calls its entry point. A loader DLL
// that is there but cannot be loaded or lacks one of the two exports makes
// both operations fail (with a line on standard error naming the cause).
#pragma once

#include <windows.h>

#include <expected>
#include <string>

#include "shell/win32/webview2/com/environment.hpp"
#include "shell/win32/webview2/com/handlers.hpp"

namespace mirvo::webview2 {

// GetAvailableCoreWebView2BrowserVersionString with no browser folder: the
// version of the runtime that creation would use, or the failure code.
[[nodiscard]] std::expected<std::wstring, HRESULT> available_browser_version();

// CreateCoreWebView2EnvironmentWithOptions with no browser folder. An empty
// `user_data_folder` is passed as null (the runtime's default location). The
// result arrives later through `handler`.
HRESULT create_environment(const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace mirvo::webview2
