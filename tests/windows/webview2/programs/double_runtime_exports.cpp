// EmbeddedBrowserWebView.dll of the test double: the runtime entry point that
// a loader calls.
#include <windows.h>

#include "double_entry.hpp"

using namespace mirvo::webview2;

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return double_runtime::create_double_environment(check_running_instance, runtime_type, user_data_folder, options,
                                                   handler);
}

// The runtime stays loaded: its objects outlive any one call.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
