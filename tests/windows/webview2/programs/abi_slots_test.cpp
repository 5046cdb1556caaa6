// Pins the vtable slot of every WebView2 method the host calls or the double
// implements, so that a reordered or dropped declaration cannot slip through.
// g++ (Itanium C++ ABI, which mingw-w64 follows for member pointers) stores a
// virtual member pointer as 1 + the slot's byte offset in the vtable.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "shell/win32/webview2/com/all.hpp"

using namespace mirvo::webview2;

namespace {

int failures = 0;

template <class Method>
void expect_slot(const char* name, Method method, std::size_t slot) {
  static_assert(sizeof(Method) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t words[2];
  std::memcpy(words, &method, sizeof words);
  const bool is_virtual = words[0] & 1;
  const std::size_t actual = (words[0] - 1) / sizeof(void*);
  if (!is_virtual || actual != slot || words[1] != 0) {
    std::printf("FAIL %s: slot %zu, expected %zu\n", name, actual, slot);
    ++failures;
  }
}

void expect_iid(const char* name, const GUID& actual, const GUID& expected) {
  if (std::memcmp(&actual, &expected, sizeof(GUID)) != 0) {
    std::printf("FAIL %s: wrong IID\n", name);
    ++failures;
  }
}

#define SLOT(Interface, method, slot) expect_slot(#Interface "::" #method, &Interface::method, slot)

}  // namespace

int main() {
  SLOT(ICoreWebView2Environment, CreateWebResourceResponse, 4);
  SLOT(ICoreWebView2Environment, get_BrowserVersionString, 5);
  SLOT(ICoreWebView2Environment5, add_BrowserProcessExited, 12);
  SLOT(ICoreWebView2Environment5, remove_BrowserProcessExited, 13);
  SLOT(ICoreWebView2Environment10, CreateCoreWebView2ControllerOptions, 20);
  SLOT(ICoreWebView2Environment10, CreateCoreWebView2ControllerWithOptions, 21);
  SLOT(ICoreWebView2Environment10, CreateCoreWebView2CompositionControllerWithOptions, 22);

  SLOT(ICoreWebView2ControllerOptions, get_ProfileName, 3);
  SLOT(ICoreWebView2ControllerOptions, put_ProfileName, 4);
  SLOT(ICoreWebView2ControllerOptions, get_IsInPrivateModeEnabled, 5);
  SLOT(ICoreWebView2ControllerOptions, put_IsInPrivateModeEnabled, 6);

  SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 3);
  SLOT(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments, 4);
  SLOT(ICoreWebView2EnvironmentOptions, get_Language, 5);
  SLOT(ICoreWebView2EnvironmentOptions, put_Language, 6);
  SLOT(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 7);
  SLOT(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion, 8);
  SLOT(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount, 9);
  SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10);

  SLOT(ICoreWebView2Controller, get_IsVisible, 3);
  SLOT(ICoreWebView2Controller, put_IsVisible, 4);
  SLOT(ICoreWebView2Controller, get_Bounds, 5);
  SLOT(ICoreWebView2Controller, put_Bounds, 6);
  SLOT(ICoreWebView2Controller, MoveFocus, 12);
  SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19);
  SLOT(ICoreWebView2Controller, remove_AcceleratorKeyPressed, 20);
  SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23);
  SLOT(ICoreWebView2Controller, Close, 24);
  SLOT(ICoreWebView2Controller, get_CoreWebView2, 25);
  SLOT(ICoreWebView2Controller2, get_DefaultBackgroundColor, 26);
  SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27);
  SLOT(ICoreWebView2Controller4, get_AllowExternalDrop, 36);
  SLOT(ICoreWebView2Controller4, put_AllowExternalDrop, 37);

  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_KeyEventKind, 3);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_VirtualKey, 4);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, put_Handled, 8);

  SLOT(ICoreWebView2, get_Settings, 3);
  SLOT(ICoreWebView2, get_Source, 4);
  SLOT(ICoreWebView2, Navigate, 5);
  SLOT(ICoreWebView2, add_NavigationStarting, 7);
  SLOT(ICoreWebView2, remove_NavigationStarting, 8);
  SLOT(ICoreWebView2, add_NavigationCompleted, 15);
  SLOT(ICoreWebView2, remove_NavigationCompleted, 16);
  SLOT(ICoreWebView2, add_FrameNavigationStarting, 17);
  SLOT(ICoreWebView2, remove_FrameNavigationStarting, 18);
  SLOT(ICoreWebView2, add_FrameNavigationCompleted, 19);
  SLOT(ICoreWebView2, remove_FrameNavigationCompleted, 20);
  SLOT(ICoreWebView2, add_ProcessFailed, 25);
  SLOT(ICoreWebView2, remove_ProcessFailed, 26);
  SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27);
  SLOT(ICoreWebView2, ExecuteScript, 29);
  SLOT(ICoreWebView2, Reload, 31);
  SLOT(ICoreWebView2, PostWebMessageAsString, 33);
  SLOT(ICoreWebView2, add_WebMessageReceived, 34);
  SLOT(ICoreWebView2, remove_WebMessageReceived, 35);
  SLOT(ICoreWebView2, add_NewWindowRequested, 44);
  SLOT(ICoreWebView2, remove_NewWindowRequested, 45);
  SLOT(ICoreWebView2, add_WebResourceRequested, 55);
  SLOT(ICoreWebView2, remove_WebResourceRequested, 56);
  SLOT(ICoreWebView2, AddWebResourceRequestedFilter, 57);
  SLOT(ICoreWebView2, remove_WindowCloseRequested, 60);
  SLOT(ICoreWebView2_4, add_DownloadStarting, 75);
  SLOT(ICoreWebView2_4, remove_DownloadStarting, 76);
  SLOT(ICoreWebView2_11, add_ContextMenuRequested, 100);
  SLOT(ICoreWebView2_11, remove_ContextMenuRequested, 101);
  SLOT(ICoreWebView2_13, get_Profile, 105);
  SLOT(ICoreWebView2_18, add_LaunchingExternalUriScheme, 117);
  SLOT(ICoreWebView2_18, remove_LaunchingExternalUriScheme, 118);
  SLOT(ICoreWebView2_19, put_MemoryUsageTargetLevel, 120);

  SLOT(ICoreWebView2Settings, put_IsScriptEnabled, 4);
  SLOT(ICoreWebView2Settings, put_IsWebMessageEnabled, 6);
  SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled, 10);
  SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12);
  SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14);
  SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled, 18);
  SLOT(ICoreWebView2Settings4, put_IsGeneralAutofillEnabled, 28);
  SLOT(ICoreWebView2Settings5, put_IsPinchZoomEnabled, 30);
  SLOT(ICoreWebView2Settings6, put_IsSwipeNavigationEnabled, 32);
  SLOT(ICoreWebView2Settings9, put_IsNonClientRegionSupportEnabled, 38);

  SLOT(ICoreWebView2Profile, get_PreferredColorScheme, 8);
  SLOT(ICoreWebView2Profile, put_PreferredColorScheme, 9);

  SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3);
  SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected, 5);
  SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8);
  SLOT(ICoreWebView2NavigationStartingEventArgs, get_NavigationId, 9);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 3);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_NewWindow, 4);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_NewWindow, 5);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Handled, 7);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_IsUserInitiated, 8);
  SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_WindowFeatures, 10);
  SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3);
  SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5);
  SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request, 3);
  SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 5);
  SLOT(ICoreWebView2WebResourceRequest, get_Uri, 3);
  SLOT(ICoreWebView2WebResourceRequest, get_Method, 5);
  SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind, 3);
  SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess, 3);
  SLOT(ICoreWebView2NavigationCompletedEventArgs, get_WebErrorStatus, 4);
  SLOT(ICoreWebView2NavigationCompletedEventArgs, get_NavigationId, 5);
  SLOT(ICoreWebView2NavigationCompletedEventArgs2, get_HttpStatusCode, 6);

  SLOT(ICoreWebView2, add_PermissionRequested, 23);
  SLOT(ICoreWebView2, remove_PermissionRequested, 24);
  SLOT(ICoreWebView2, add_DocumentTitleChanged, 46);
  SLOT(ICoreWebView2, remove_DocumentTitleChanged, 47);
  SLOT(ICoreWebView2, get_DocumentTitle, 48);
  SLOT(ICoreWebView2_24, add_NotificationReceived, 126);
  SLOT(ICoreWebView2_24, remove_NotificationReceived, 127);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, get_Uri, 3);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, get_PermissionKind, 4);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, get_State, 6);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, put_State, 7);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, GetDeferral, 8);
  SLOT(ICoreWebView2NotificationReceivedEventArgs, get_SenderOrigin, 3);
  SLOT(ICoreWebView2NotificationReceivedEventArgs, get_Notification, 4);
  SLOT(ICoreWebView2NotificationReceivedEventArgs, put_Handled, 5);
  SLOT(ICoreWebView2NotificationReceivedEventArgs, get_Handled, 6);
  SLOT(ICoreWebView2NotificationReceivedEventArgs, GetDeferral, 7);
  SLOT(ICoreWebView2Notification, add_CloseRequested, 3);
  SLOT(ICoreWebView2Notification, remove_CloseRequested, 4);
  SLOT(ICoreWebView2Notification, ReportShown, 5);
  SLOT(ICoreWebView2Notification, ReportClicked, 6);
  SLOT(ICoreWebView2Notification, ReportClosed, 7);
  SLOT(ICoreWebView2Notification, get_Body, 8);
  SLOT(ICoreWebView2Notification, get_Title, 13);
  SLOT(ICoreWebView2Notification, get_IsSilent, 18);
  SLOT(ICoreWebView2Notification, GetVibrationPattern, 20);

  SLOT(ICoreWebView2LaunchingExternalUriSchemeEventArgs, get_Uri, 3);
  SLOT(ICoreWebView2LaunchingExternalUriSchemeEventArgs, get_InitiatingOrigin, 4);
  SLOT(ICoreWebView2LaunchingExternalUriSchemeEventArgs, get_IsUserInitiated, 5);
  SLOT(ICoreWebView2LaunchingExternalUriSchemeEventArgs, get_Cancel, 6);
  SLOT(ICoreWebView2LaunchingExternalUriSchemeEventArgs, put_Cancel, 7);
  SLOT(ICoreWebView2LaunchingExternalUriSchemeEventArgs, GetDeferral, 8);
  SLOT(ICoreWebView2DownloadStartingEventArgs, get_DownloadOperation, 3);
  SLOT(ICoreWebView2DownloadStartingEventArgs, get_Cancel, 4);
  SLOT(ICoreWebView2DownloadStartingEventArgs, put_Cancel, 5);
  SLOT(ICoreWebView2DownloadStartingEventArgs, GetDeferral, 10);
  SLOT(ICoreWebView2DownloadOperation, remove_StateChanged, 8);
  SLOT(ICoreWebView2DownloadOperation, get_Uri, 9);

  SLOT(ICoreWebView2LaunchingExternalUriSchemeEventHandler, Invoke, 3);
  SLOT(ICoreWebView2DownloadStartingEventHandler, Invoke, 3);
  SLOT(ICoreWebView2ContextMenuRequestedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2DocumentTitleChangedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2PermissionRequestedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2NotificationReceivedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2NotificationCloseRequestedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3);
  SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3);
  SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke, 3);
  SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2WebResourceRequestedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2ProcessFailedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2NavigationCompletedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2BrowserProcessExitedEventHandler, Invoke, 3);

  // A sample of IIDs against the text form, catching a broken parser.
  expect_iid("ICoreWebView2Environment10", ICoreWebView2Environment10::iid,
             GUID{0xee0eb9df, 0x6f12, 0x46ce, {0xb5, 0x3f, 0x3f, 0x47, 0xb9, 0xc9, 0x28, 0xe0}});
  expect_iid("ICoreWebView2BrowserProcessExitedEventHandler", ICoreWebView2BrowserProcessExitedEventHandler::iid,
             GUID{0xfa504257, 0xa216, 0x4911, {0xa8, 0x60, 0xfe, 0x88, 0x25, 0x71, 0x28, 0x61}});
  expect_iid("ICoreWebView2_13", ICoreWebView2_13::iid,
             GUID{0xf75f09a8, 0x667e, 0x4983, {0x88, 0xd6, 0xc8, 0x77, 0x3f, 0x31, 0x5e, 0x84}});

  expect_iid("ICoreWebView2NewWindowRequestedEventArgs", ICoreWebView2NewWindowRequestedEventArgs::iid,
             GUID{0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}});
  expect_iid("ICoreWebView2NewWindowRequestedEventHandler", ICoreWebView2NewWindowRequestedEventHandler::iid,
             GUID{0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}});

  expect_iid("ICoreWebView2NavigationCompletedEventArgs2", ICoreWebView2NavigationCompletedEventArgs2::iid,
             GUID{0xfdf8b738, 0xee1e, 0x4db2, {0xa3, 0x29, 0x8d, 0x7d, 0x7b, 0x74, 0xd7, 0x92}});
  expect_iid("ICoreWebView2_20", ICoreWebView2_20::iid,
             GUID{0xb4bc1926, 0x7305, 0x11ee, {0xb9, 0x62, 0x02, 0x42, 0xac, 0x12, 0x00, 0x02}});
  expect_iid("ICoreWebView2_24", ICoreWebView2_24::iid,
             GUID{0x39a7ad55, 0x4287, 0x5cc1, {0x88, 0xa1, 0xc6, 0xf4, 0x58, 0x59, 0x38, 0x24}});

  expect_iid("ICoreWebView2_18", ICoreWebView2_18::iid,
             GUID{0x7a626017, 0x28be, 0x49b2, {0xb8, 0x65, 0x3b, 0xa2, 0xb3, 0x52, 0x2d, 0x90}});
  expect_iid("ICoreWebView2LaunchingExternalUriSchemeEventArgs", ICoreWebView2LaunchingExternalUriSchemeEventArgs::iid,
             GUID{0x07d1a6c3, 0x7175, 0x4ba1, {0x93, 0x06, 0xe5, 0x93, 0xca, 0x07, 0xe4, 0x6c}});
  expect_iid("ICoreWebView2DownloadStartingEventHandler", ICoreWebView2DownloadStartingEventHandler::iid,
             GUID{0xefedc989, 0xc396, 0x41ca, {0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24}});

  std::printf("%s: %d failure(s)\n", failures ? "FAIL" : "PASS", failures);
  return failures ? 1 : 0;
}
