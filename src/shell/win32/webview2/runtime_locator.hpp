// Finds the WebView2 runtime the way Microsoft's loader does when the program
// names no runtime folder: the loader overrides from the environment and the
// group policies, then the installed channels in the EdgeUpdate registration.
#pragma once

#include <windows.h>

#include <expected>
#include <optional>
#include <string>

#include "shell/win32/webview2/runtime_search.hpp"

namespace mirvo::webview2 {

// Environment variables first, then the policy values under
// HKLM and then HKCU "Software\Policies\Microsoft\Edge\WebView2\<setting>".
struct LoaderOverrides {
  std::optional<std::wstring> browser_folder;
  std::optional<std::wstring> user_data_folder;
  ChannelOverrides channels;
};

LoaderOverrides read_loader_overrides();

struct RuntimeLocation {
  std::wstring entry_dll;  // ...\EBWebView\x64\EmbeddedBrowserWebView.dll
  int runtime_type = 0;    // 0: installed runtime, 1: fixed folder
  std::wstring version;    // with the channel suffix of a preview channel
};

// The runtime to use: `browser_folder` (a fixed runtime) when given, otherwise
// the first acceptable installed runtime in channel order. Errors are HRESULTs
// (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is none).
[[nodiscard]] std::expected<RuntimeLocation, HRESULT> locate_runtime(const std::optional<std::wstring>& browser_folder,
                                                       const ChannelOverrides& channels);

}  // namespace mirvo::webview2
