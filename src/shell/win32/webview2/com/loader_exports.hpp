// The entry points of a WebView2 loader and of the runtime's own library.
#pragma once

#include "base.hpp"
#include "handlers.hpp"

namespace mirvo::webview2 {

// WebView2Loader.dll
using CreateEnvironmentWithOptionsFn = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using GetAvailableBrowserVersionStringFn = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);

inline constexpr char create_environment_export[] = "CreateCoreWebView2EnvironmentWithOptions";
inline constexpr char available_version_export[] = "GetAvailableCoreWebView2BrowserVersionString";

// <runtime>\EBWebView\x64\EmbeddedBrowserWebView.dll. `check_running_instance`
// is a one-byte C++ bool; runtime_type is 0 for an installed runtime, 1 for a
// fixed folder.
using CreateWebViewEnvironmentInternalFn = HRESULT(STDAPICALLTYPE*)(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

inline constexpr char runtime_entry_export[] = "CreateWebViewEnvironmentWithOptionsInternal";

}  // namespace mirvo::webview2
