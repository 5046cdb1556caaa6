// The environment (versions 1 to 10), the controller options it creates, and
// the environment options that the program implements.
#pragma once

#include "base.hpp"
#include "handlers.hpp"

namespace mirvo::webview2 {

// Version 1's own controller creation in slot 3 is left as a placeholder: controllers come from
// version 10's CreateCoreWebView2ControllerWithOptions, which is why versions 2 to 9 are all
// declared down to slot 21.
struct ICoreWebView2Environment : IUnknown {
  static constexpr GUID iid = make_iid("b96d755e-0319-4e92-a296-23436f46a1fc");
  MIRVO_COM_UNUSED_SLOT(CreateCoreWebView2Controller)  // 3
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                                                              LPCWSTR headers,
                                                              ICoreWebView2WebResourceResponse** response) = 0;  // 4
  // Like every LPWSTR out-parameter here, the string is allocated by the callee and freed by the
  // caller with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) = 0;  // 5
  MIRVO_COM_UNUSED_SLOT(add_NewBrowserVersionAvailable)     // 6
  MIRVO_COM_UNUSED_SLOT(remove_NewBrowserVersionAvailable)  // 7
};

// Versions 2 to 4 add only placeholders, kept so that the browser-exit event lands at slots 12 and
// 13.
struct ICoreWebView2Environment2 : ICoreWebView2Environment {
  static constexpr GUID iid = make_iid("41f3632b-5ef4-404f-ad82-2d606c5a9a21");
  MIRVO_COM_UNUSED_SLOT(CreateWebResourceRequest)  // 8
};

struct ICoreWebView2Environment3 : ICoreWebView2Environment2 {
  static constexpr GUID iid = make_iid("80a22ae3-be7c-4ce2-afe1-5a50056cdeeb");
  MIRVO_COM_UNUSED_SLOT(CreateCoreWebView2CompositionController)  // 9
  MIRVO_COM_UNUSED_SLOT(CreateCoreWebView2PointerInfo)            // 10
};

struct ICoreWebView2Environment4 : ICoreWebView2Environment3 {
  static constexpr GUID iid = make_iid("20944379-6dcf-41d6-a0a0-abc0fc50de0d");
  MIRVO_COM_UNUSED_SLOT(GetAutomationProviderForWindow)  // 11
};

struct ICoreWebView2Environment5 : ICoreWebView2Environment4 {
  static constexpr GUID iid = make_iid("319e423d-e0d7-4b8d-9254-ae9475de9b17");
  // Subscribes to the browser process's exit, after which the host starts over; the token written
  // here is what remove_BrowserProcessExited takes back.
  virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                                             EventToken* token) = 0;           // 12
  virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventToken token) = 0;  // 13
};

// Versions 6 to 9 again only hold places, filling slots 14 to 19.
struct ICoreWebView2Environment6 : ICoreWebView2Environment5 {
  static constexpr GUID iid = make_iid("e59ee362-acbd-4857-9a8e-d3644d9459a9");
  MIRVO_COM_UNUSED_SLOT(CreatePrintSettings)  // 14
};

struct ICoreWebView2Environment7 : ICoreWebView2Environment6 {
  static constexpr GUID iid = make_iid("43c22296-3bbd-43a4-9c00-5c0df6dd29a2");
  MIRVO_COM_UNUSED_SLOT(get_UserDataFolder)  // 15
};

struct ICoreWebView2Environment8 : ICoreWebView2Environment7 {
  static constexpr GUID iid = make_iid("d6eb91dd-c3d2-45e5-bd29-6dc2bc4de9cf");
  MIRVO_COM_UNUSED_SLOT(add_ProcessInfosChanged)     // 16
  MIRVO_COM_UNUSED_SLOT(remove_ProcessInfosChanged)  // 17
  MIRVO_COM_UNUSED_SLOT(GetProcessInfos)             // 18
};

struct ICoreWebView2Environment9 : ICoreWebView2Environment8 {
  static constexpr GUID iid = make_iid("f06f41bf-4b5a-49d8-b9f6-fa16cd29f274");
  MIRVO_COM_UNUSED_SLOT(CreateContextMenuItem)  // 19
};

struct ICoreWebView2Environment10 : ICoreWebView2Environment9 {
  static constexpr GUID iid = make_iid("ee0eb9df-6f12-46ce-b53f-3f47b9c928e0");
  // Makes an options object on which a profile name and private mode are set before it is passed
  // to the next method.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) = 0;  // 20
  // Returns at once: the controller, or the reason it could not be made, arrives later through
  // `handler`, so a failed HRESULT here means the runtime refused the request outright.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parent, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;  // 21
  MIRVO_COM_UNUSED_SLOT(CreateCoreWebView2CompositionControllerWithOptions)     // 22
};

// Made by the environment, not the program; only its first version, with the profile name and
// private mode, is declared.
struct ICoreWebView2ControllerOptions : IUnknown {
  static constexpr GUID iid = make_iid("12aae616-8ccb-44ec-bcb3-eb1831881635");
  virtual HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* name) = 0;               // 3
  virtual HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR name) = 0;               // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* enabled) = 0;   // 5
  virtual HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL enabled) = 0;    // 6
};

// Implemented by the program. Later versions (2 to 8) each derive from
// IUnknown directly, not from this one; the program answers E_NOINTERFACE for
// them, which leaves those options at the runtime's defaults.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr GUID iid = make_iid("2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5");
  // The runtime reads these options through the getters, so each getter the program implements
  // must hand back a string allocated with CoTaskMemAlloc, which the runtime frees.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;        // 3
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;        // 4
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;                          // 5
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;                          // 6
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;    // 7
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;    // 8
  // Version 1 ends at slot 10; later option versions are separate interfaces, so nothing is ever
  // appended after this pair.
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;   // 10
};

}  // namespace mirvo::webview2
