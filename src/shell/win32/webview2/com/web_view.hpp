// The web view itself (ICoreWebView2 up to version 19: downloads at 4, the
// context menu at 11, the profile at 13, external URI schemes at 18, the
// memory-usage target at 19).
#pragma once

#include "base.hpp"
#include "attention_handlers.hpp"
#include "boundary.hpp"
#include "handlers.hpp"
#include "navigation_completed.hpp"

namespace mirvo::webview2 {

// The version-1 interface. Each later version derives from the one before, so a pointer to
// ICoreWebView2_19 also serves as any earlier version, and a newer version is reached with
// QueryInterface and its iid. Slot numbers run on across the chain: this version ends at 60, and
// ICoreWebView2_2 begins at 61.
struct ICoreWebView2 : IUnknown {
  static constexpr GUID iid = make_iid("76eceacb-0462-4d94-ac83-423a6793775e");
  // Returns the first Settings version with a reference to Release; later versions come from
  // QueryInterface on it.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
  // The URI of the current top-level document; the caller frees the string with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;                         // 4
  // Takes an absolute URI; a malformed one fails at once with an error HRESULT. Network failures
  // come later, through NavigationCompleted.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;                           // 5
  MIRVO_COM_UNUSED_SLOT(NavigateToString)  // 6
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                           EventToken* token) = 0;  // 7
  // Each add_ writes a token and the matching remove_ takes it back. A handler stays registered,
  // holding its reference, until it is removed or the web view closes.
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;  // 8
  MIRVO_COM_UNUSED_SLOT(add_ContentLoading)               // 9
  MIRVO_COM_UNUSED_SLOT(remove_ContentLoading)            // 10
  MIRVO_COM_UNUSED_SLOT(add_SourceChanged)                // 11
  MIRVO_COM_UNUSED_SLOT(remove_SourceChanged)             // 12
  MIRVO_COM_UNUSED_SLOT(add_HistoryChanged)               // 13
  MIRVO_COM_UNUSED_SLOT(remove_HistoryChanged)            // 14
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                            EventToken* token) = 0;  // 15
  // Fires for each navigation that NavigationStarting announced, failed and canceled ones
  // included, with the same NavigationId.
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) = 0;  // 16
  // Navigations of child frames, with the top-level events' handler types.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                                EventToken* token) = 0;  // 17
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) = 0;  // 18
  // The arguments' NavigationId ties a frame's completion to its FrameNavigationStarting, as for
  // top-level navigations.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                                 EventToken* token) = 0;  // 19
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken token) = 0;  // 20
  MIRVO_COM_UNUSED_SLOT(add_ScriptDialogOpening)          // 21
  MIRVO_COM_UNUSED_SLOT(remove_ScriptDialogOpening)       // 22
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                            EventToken* token) = 0;  // 23
  // The arguments are those in permission.hpp; the handler's put_State answer decides whether the
  // page gets the permission.
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) = 0;  // 24
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                      EventToken* token) = 0;  // 25
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) = 0;  // 26
  // The script runs in each document created after this call, before the page's own scripts;
  // documents already loaded don't run it. The handler receives the script's id asynchronously.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;  // 27
  MIRVO_COM_UNUSED_SLOT(RemoveScriptToExecuteOnDocumentCreated)  // 28
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                                  ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;  // 29
  MIRVO_COM_UNUSED_SLOT(CapturePreview)                          // 30
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;                // 31
  MIRVO_COM_UNUSED_SLOT(PostWebMessageAsJson)                    // 32
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) = 0;  // 33
  // Fires once for each window.chrome.webview.postMessage call made by the page.
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                           EventToken* token) = 0;  // 34
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;  // 35
  MIRVO_COM_UNUSED_SLOT(CallDevToolsProtocolMethod)                // 36
  MIRVO_COM_UNUSED_SLOT(get_BrowserProcessId)                      // 37
  MIRVO_COM_UNUSED_SLOT(get_CanGoBack)                             // 38
  MIRVO_COM_UNUSED_SLOT(get_CanGoForward)                          // 39
  MIRVO_COM_UNUSED_SLOT(GoBack)                                    // 40
  MIRVO_COM_UNUSED_SLOT(GoForward)                                 // 41
  MIRVO_COM_UNUSED_SLOT(GetDevToolsProtocolEventReceiver)          // 42
  MIRVO_COM_UNUSED_SLOT(Stop)                                      // 43
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                           EventToken* token) = 0;  // 44
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;  // 45
  // The event carries no title; the handler reads the new one from get_DocumentTitle.
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                                             EventToken* token) = 0;  // 46
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken token) = 0;  // 47
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;              // 48
  MIRVO_COM_UNUSED_SLOT(AddHostObjectToScript)                     // 49
  MIRVO_COM_UNUSED_SLOT(RemoveHostObjectFromScript)                // 50
  MIRVO_COM_UNUSED_SLOT(OpenDevToolsWindow)                        // 51
  MIRVO_COM_UNUSED_SLOT(add_ContainsFullScreenElementChanged)      // 52
  MIRVO_COM_UNUSED_SLOT(remove_ContainsFullScreenElementChanged)   // 53
  MIRVO_COM_UNUSED_SLOT(get_ContainsFullScreenElement)             // 54
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                             EventToken* token) = 0;  // 55
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) = 0;  // 56
  // WebResourceRequested fires only for requests that match a filter added here, so a handler with
  // no filter is never called. uri may contain * as a wildcard, and context narrows the match by
  // resource kind.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) = 0;  // 57
  MIRVO_COM_UNUSED_SLOT(RemoveWebResourceRequestedFilter)  // 58
  MIRVO_COM_UNUSED_SLOT(add_WindowCloseRequested)          // 59
  MIRVO_COM_UNUSED_SLOT(remove_WindowCloseRequested)       // 60
};

// Declares only placeholders; it stays in the chain so the methods after it keep their slots and
// so its iid can be queried.
struct ICoreWebView2_2 : ICoreWebView2 {
  static constexpr GUID iid = make_iid("9e8f0cf8-e670-4b5e-b2bc-73e061e3184c");
  MIRVO_COM_UNUSED_SLOT(add_WebResourceResponseReceived)     // 61
  MIRVO_COM_UNUSED_SLOT(remove_WebResourceResponseReceived)  // 62
  MIRVO_COM_UNUSED_SLOT(NavigateWithWebResourceRequest)      // 63
  MIRVO_COM_UNUSED_SLOT(add_DOMContentLoaded)                // 64
  MIRVO_COM_UNUSED_SLOT(remove_DOMContentLoaded)             // 65
  MIRVO_COM_UNUSED_SLOT(get_CookieManager)                   // 66
  MIRVO_COM_UNUSED_SLOT(get_Environment)                     // 67
};

struct ICoreWebView2_3 : ICoreWebView2_2 {
  static constexpr GUID iid = make_iid("a0d6df20-3b92-416d-aa0c-437a9c727857");
  MIRVO_COM_UNUSED_SLOT(TrySuspend)                           // 68
  MIRVO_COM_UNUSED_SLOT(Resume)                               // 69
  MIRVO_COM_UNUSED_SLOT(get_IsSuspended)                      // 70
  MIRVO_COM_UNUSED_SLOT(SetVirtualHostNameToFolderMapping)    // 71
  MIRVO_COM_UNUSED_SLOT(ClearVirtualHostNameToFolderMapping)  // 72
};

// The download events sit at 75 and 76: version 3 ends at 72, and the frame-created pair takes 73
// and 74.
struct ICoreWebView2_4 : ICoreWebView2_3 {
  static constexpr GUID iid = make_iid("20d02d59-6df2-42dc-bd06-f98a694b1302");
  MIRVO_COM_UNUSED_SLOT(add_FrameCreated)         // 73
  MIRVO_COM_UNUSED_SLOT(remove_FrameCreated)      // 74
  virtual HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                         EventToken* token) = 0;  // 75
  virtual HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventToken token) = 0;  // 76
};

// Versions 5 to 10 declare only placeholders, 22 slots from 77 to 98, which bring version 11 to
// 99.
struct ICoreWebView2_5 : ICoreWebView2_4 {
  static constexpr GUID iid = make_iid("bedb11b8-d63c-11eb-b8bc-0242ac130003");
  MIRVO_COM_UNUSED_SLOT(add_ClientCertificateRequested)     // 77
  MIRVO_COM_UNUSED_SLOT(remove_ClientCertificateRequested)  // 78
};

struct ICoreWebView2_6 : ICoreWebView2_5 {
  static constexpr GUID iid = make_iid("499aadac-d92c-4589-8a75-111bfc167795");
  MIRVO_COM_UNUSED_SLOT(OpenTaskManagerWindow)  // 79
};

struct ICoreWebView2_7 : ICoreWebView2_6 {
  static constexpr GUID iid = make_iid("79c24d83-09a3-45ae-9418-487f32a58740");
  MIRVO_COM_UNUSED_SLOT(PrintToPdf)  // 80
};

struct ICoreWebView2_8 : ICoreWebView2_7 {
  static constexpr GUID iid = make_iid("e9632730-6e1e-43ab-b7b8-7b2c9e62e094");
  MIRVO_COM_UNUSED_SLOT(add_IsMutedChanged)                     // 81
  MIRVO_COM_UNUSED_SLOT(remove_IsMutedChanged)                  // 82
  MIRVO_COM_UNUSED_SLOT(get_IsMuted)                            // 83
  MIRVO_COM_UNUSED_SLOT(put_IsMuted)                            // 84
  MIRVO_COM_UNUSED_SLOT(add_IsDocumentPlayingAudioChanged)      // 85
  MIRVO_COM_UNUSED_SLOT(remove_IsDocumentPlayingAudioChanged)   // 86
  MIRVO_COM_UNUSED_SLOT(get_IsDocumentPlayingAudio)             // 87
};

struct ICoreWebView2_9 : ICoreWebView2_8 {
  static constexpr GUID iid = make_iid("4d7b2eab-9fdc-468d-b998-a9260b5ed651");
  MIRVO_COM_UNUSED_SLOT(add_IsDefaultDownloadDialogOpenChanged)     // 88
  MIRVO_COM_UNUSED_SLOT(remove_IsDefaultDownloadDialogOpenChanged)  // 89
  MIRVO_COM_UNUSED_SLOT(get_IsDefaultDownloadDialogOpen)            // 90
  MIRVO_COM_UNUSED_SLOT(OpenDefaultDownloadDialog)                  // 91
  MIRVO_COM_UNUSED_SLOT(CloseDefaultDownloadDialog)                 // 92
  MIRVO_COM_UNUSED_SLOT(get_DefaultDownloadDialogCornerAlignment)   // 93
  MIRVO_COM_UNUSED_SLOT(put_DefaultDownloadDialogCornerAlignment)   // 94
  MIRVO_COM_UNUSED_SLOT(get_DefaultDownloadDialogMargin)            // 95
  MIRVO_COM_UNUSED_SLOT(put_DefaultDownloadDialogMargin)            // 96
};

struct ICoreWebView2_10 : ICoreWebView2_9 {
  static constexpr GUID iid = make_iid("b1690564-6f5a-4983-8e48-31d1143fecdb");
  MIRVO_COM_UNUSED_SLOT(add_BasicAuthenticationRequested)     // 97
  MIRVO_COM_UNUSED_SLOT(remove_BasicAuthenticationRequested)  // 98
};

// The context-menu events sit at 100 and 101, after the single placeholder at 99.
struct ICoreWebView2_11 : ICoreWebView2_10 {
  static constexpr GUID iid = make_iid("0be78e56-c193-4051-b943-23b460c08bdb");
  MIRVO_COM_UNUSED_SLOT(CallDevToolsProtocolMethodForSession)  // 99
  virtual HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* handler,
                                                             EventToken* token) = 0;  // 100
  virtual HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventToken token) = 0;  // 101
};

struct ICoreWebView2_12 : ICoreWebView2_11 {
  static constexpr GUID iid = make_iid("35d69927-bcfa-4566-9349-6b3e0d154cac");
  MIRVO_COM_UNUSED_SLOT(add_StatusBarTextChanged)     // 102
  MIRVO_COM_UNUSED_SLOT(remove_StatusBarTextChanged)  // 103
  MIRVO_COM_UNUSED_SLOT(get_StatusBarText)            // 104
};

// Adds only get_Profile, at 105, right after the three placeholders of version 12.
struct ICoreWebView2_13 : ICoreWebView2_12 {
  static constexpr GUID iid = make_iid("f75f09a8-667e-4983-88d6-c8773f315e84");
  // The profile comes back with a reference to Release; its color scheme then applies to every web
  // view sharing it.
  virtual HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** profile) = 0;  // 105
};

// Versions 14 to 17 declare only placeholders, slots 106 to 116, which put the external-scheme
// pair of version 18 at 117 and 118.
struct ICoreWebView2_14 : ICoreWebView2_13 {
  static constexpr GUID iid = make_iid("6daa4f10-4a90-4753-8898-77c5df534165");
  MIRVO_COM_UNUSED_SLOT(add_ServerCertificateErrorDetected)     // 106
  MIRVO_COM_UNUSED_SLOT(remove_ServerCertificateErrorDetected)  // 107
  MIRVO_COM_UNUSED_SLOT(ClearServerCertificateErrorActions)     // 108
};

struct ICoreWebView2_15 : ICoreWebView2_14 {
  static constexpr GUID iid = make_iid("517b2d1d-7dae-4a66-a4f4-10352ffb9518");
  MIRVO_COM_UNUSED_SLOT(add_FaviconChanged)     // 109
  MIRVO_COM_UNUSED_SLOT(remove_FaviconChanged)  // 110
  MIRVO_COM_UNUSED_SLOT(get_FaviconUri)         // 111
  MIRVO_COM_UNUSED_SLOT(GetFavicon)             // 112
};

struct ICoreWebView2_16 : ICoreWebView2_15 {
  static constexpr GUID iid = make_iid("0eb34dc9-9f91-41e1-8639-95cd5943906b");
  MIRVO_COM_UNUSED_SLOT(Print)             // 113
  MIRVO_COM_UNUSED_SLOT(ShowPrintUI)       // 114
  MIRVO_COM_UNUSED_SLOT(PrintToPdfStream)  // 115
};

struct ICoreWebView2_17 : ICoreWebView2_16 {
  static constexpr GUID iid = make_iid("702e75d4-fd44-434d-9d70-1a68a6b1192a");
  MIRVO_COM_UNUSED_SLOT(PostSharedBufferToScript)  // 116
};

struct ICoreWebView2_18 : ICoreWebView2_17 {
  static constexpr GUID iid = make_iid("7a626017-28be-49b2-b865-3ba2b3522d90");
  // Fires when a page navigates to a URI scheme that another application handles, before the
  // runtime launches that application.
  virtual HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(
      ICoreWebView2LaunchingExternalUriSchemeEventHandler* handler, EventToken* token) = 0;  // 117
  virtual HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme(EventToken token) = 0;  // 118
};

enum COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL : std::int32_t {
  // NORMAL returns the page to ordinary memory use after LOW.
  COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL = 0,
  COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW = 1,
};

// The memory-usage target: LOW lets the runtime trim the page's memory while
// it stays alive (unlike suspending it).
struct ICoreWebView2_19 : ICoreWebView2_18 {
  static constexpr GUID iid = make_iid("6921f954-79b0-437f-a997-c85811897c68");
  MIRVO_COM_UNUSED_SLOT(get_MemoryUsageTargetLevel)  // 119
  virtual HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) = 0;  // 120
};

}  // namespace mirvo::webview2
