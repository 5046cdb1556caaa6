/*
 * Shows a modal error task dialog with no owner window, an OK button and a link to the runtime's
 * download page. A clicked link is opened with the shell's default handler.
 */
#include "shell/win32/missing_runtime_dialog.hpp"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace mirvo::win32 {
namespace {

// Returns S_OK for every notification, so a click on the link leaves the dialog open. For a link
// click, lparam points at the link's href text.
HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    ShellExecuteW(nullptr, nullptr, reinterpret_cast<const wchar_t*>(lparam), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog() {
  const std::wstring link = web_view_download_page;
  const std::wstring text = L"Could not find the WebView2 Runtime.\n\n"
                            L"Make sure it is installed or download it from <a href=\"" +
                            link + L"\">" + link +
                            L"</a>\n\n"
                            L"You may have it installed on another user account, but it is not available for "
                            L"this one.\n";
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = nullptr;
  config.hInstance = GetModuleHandleW(nullptr);
  // Without TDF_ENABLE_HYPERLINKS the <a> markup would appear as plain text.
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text.c_str();
  config.pfCallback = on_dialog_event;
  TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace mirvo::win32
