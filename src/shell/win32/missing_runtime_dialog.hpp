// The one dialog of the program: no WebView2 runtime is installed.
#pragma once

namespace mirvo::win32 {

inline constexpr wchar_t web_view_download_page[] =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// Shows the task dialog and returns when the user has closed it. Its link
// opens the download page in the default browser and leaves the dialog open.
void show_missing_runtime_dialog();

}  // namespace mirvo::win32
