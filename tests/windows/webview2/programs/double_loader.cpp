// WebView2Loader.dll of the test double, for a program that ships a loader
// beside its executable. It logs each call with its arguments and makes the
// double's environment itself.
//
// MIRVO_WEBVIEW2_LOADER_REFUSE=0xHHHHHHHH makes environment creation fail
// with that code at once. Built without MIRVO_DOUBLE_LOADER_CREATE_EXPORT, the
// library lacks the creation export (a damaged or foreign loader).
#include <windows.h>

#include <cstdlib>
#include <string>

#include "double_entry.hpp"
#include "double_log.hpp"

using namespace mirvo::webview2;
using namespace mirvo::webview2::double_runtime;

namespace {

// The version this loader claims, distinct from every installed double.
constexpr wchar_t loader_version[] = L"145.0.3900.1";

[[maybe_unused]] std::string pointer_field(const void* pointer) { return pointer ? "1" : "0"; }

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
GetAvailableCoreWebView2BrowserVersionString(PCWSTR browser_folder, LPWSTR* version) {
  log_event("loader_available_version", {{"browser_folder", text_field(browser_folder)}});
  if (!version) return E_POINTER;
  const std::size_t bytes = sizeof loader_version;
  *version = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*version) return E_OUTOFMEMORY;
  CopyMemory(*version, loader_version, bytes);
  return S_OK;
}

#ifdef MIRVO_DOUBLE_LOADER_CREATE_EXPORT
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR user_data_folder,
                                         ICoreWebView2EnvironmentOptions* options,
                                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  log_event("loader_create_environment", {{"browser_folder", text_field(browser_folder)},
                                          {"user_data_folder", text_field(user_data_folder)},
                                          {"options", pointer_field(options)},
                                          {"handler", pointer_field(handler)}});
  char refuse[32];
  const DWORD length = GetEnvironmentVariableA("MIRVO_WEBVIEW2_LOADER_REFUSE", refuse, sizeof refuse);
  if (length > 0 && length < sizeof refuse) return HRESULT(std::strtoul(refuse, nullptr, 16));
  // An installed runtime, forwarding to a browser already running on the folder.
  return create_double_environment(true, 0, user_data_folder, options, handler);
}
#endif
