// The test double's environment creation, behind both of its entry points:
// the runtime's CreateWebViewEnvironmentWithOptionsInternal and the
// CreateCoreWebView2EnvironmentWithOptions of its WebView2Loader.dll.
#pragma once

#include "shell/win32/webview2/com/all.hpp"

namespace mirvo::webview2::double_runtime {

// Logs the call ("create_environment", every argument and option) and
// completes it later, with an environment or with an armed failure.
HRESULT create_double_environment(bool check_running_instance, int runtime_type, PCWSTR user_data_folder,
                                  IUnknown* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace mirvo::webview2::double_runtime
