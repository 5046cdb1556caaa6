// The web view's settings (versions 1 to 9) and its profile.
#pragma once

#include "base.hpp"

namespace mirvo::webview2 {

// get_Settings on the web view yields this first version. Later versions come from QueryInterface
// with their iids and fail on runtimes that predate them. Every callable method across these
// versions is a setter.
struct ICoreWebView2Settings : IUnknown {
  static constexpr GUID iid = make_iid("e562e4f0-d7fa-43ac-8d71-c05150499f00");
  MIRVO_COM_UNUSED_SLOT(get_IsScriptEnabled)  // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;  // 4
  MIRVO_COM_UNUSED_SLOT(get_IsWebMessageEnabled)  // 5
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;  // 6
  MIRVO_COM_UNUSED_SLOT(get_AreDefaultScriptDialogsEnabled)  // 7
  MIRVO_COM_UNUSED_SLOT(put_AreDefaultScriptDialogsEnabled)  // 8
  MIRVO_COM_UNUSED_SLOT(get_IsStatusBarEnabled)              // 9
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;  // 10
  MIRVO_COM_UNUSED_SLOT(get_AreDevToolsEnabled)  // 11
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;  // 12
  MIRVO_COM_UNUSED_SLOT(get_AreDefaultContextMenusEnabled)  // 13
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;  // 14
  MIRVO_COM_UNUSED_SLOT(get_AreHostObjectsAllowed)  // 15
  MIRVO_COM_UNUSED_SLOT(put_AreHostObjectsAllowed)  // 16
  MIRVO_COM_UNUSED_SLOT(get_IsZoomControlEnabled)   // 17
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;  // 18
  MIRVO_COM_UNUSED_SLOT(get_IsBuiltInErrorPageEnabled)  // 19
  MIRVO_COM_UNUSED_SLOT(put_IsBuiltInErrorPageEnabled)  // 20
};

// Declares only placeholders; like versions 3, 7 and 8, it stays in the chain for its slots and
// its iid. Version 1 ends at 20, versions 2, 3 and 5 to 9 add two slots each and version 4 adds
// four, so 20 + 14 + 4 puts the last setter at 38.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  static constexpr GUID iid = make_iid("ee9a0f68-f46c-4e32-ac23-ef8cac224d2a");
  MIRVO_COM_UNUSED_SLOT(get_UserAgent)  // 21
  MIRVO_COM_UNUSED_SLOT(put_UserAgent)  // 22
};

struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  static constexpr GUID iid = make_iid("fdb5ab74-af33-4854-84f0-0a631deb5eba");
  MIRVO_COM_UNUSED_SLOT(get_AreBrowserAcceleratorKeysEnabled)  // 23
  MIRVO_COM_UNUSED_SLOT(put_AreBrowserAcceleratorKeysEnabled)  // 24
};

struct ICoreWebView2Settings4 : ICoreWebView2Settings3 {
  static constexpr GUID iid = make_iid("cb56846c-4168-4d53-b04f-03b6d6796ff2");
  MIRVO_COM_UNUSED_SLOT(get_IsPasswordAutosaveEnabled)  // 25
  MIRVO_COM_UNUSED_SLOT(put_IsPasswordAutosaveEnabled)  // 26
  MIRVO_COM_UNUSED_SLOT(get_IsGeneralAutofillEnabled)   // 27
  virtual HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL enabled) = 0;  // 28
};

struct ICoreWebView2Settings5 : ICoreWebView2Settings4 {
  static constexpr GUID iid = make_iid("183e7052-1d03-43a0-ab99-98e043b66b39");
  MIRVO_COM_UNUSED_SLOT(get_IsPinchZoomEnabled)  // 29
  virtual HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL enabled) = 0;  // 30
};

struct ICoreWebView2Settings6 : ICoreWebView2Settings5 {
  static constexpr GUID iid = make_iid("11cb3acd-9bc8-43b8-83bf-f40753714f87");
  MIRVO_COM_UNUSED_SLOT(get_IsSwipeNavigationEnabled)  // 31
  virtual HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL enabled) = 0;  // 32
};

struct ICoreWebView2Settings7 : ICoreWebView2Settings6 {
  static constexpr GUID iid = make_iid("488dc902-35ef-42d2-bc7d-94b65c4bc49c");
  MIRVO_COM_UNUSED_SLOT(get_HiddenPdfToolbarItems)  // 33
  MIRVO_COM_UNUSED_SLOT(put_HiddenPdfToolbarItems)  // 34
};

struct ICoreWebView2Settings8 : ICoreWebView2Settings7 {
  static constexpr GUID iid = make_iid("9e6b0e8f-86ad-4e81-8147-a9b5edb68650");
  MIRVO_COM_UNUSED_SLOT(get_IsReputationCheckingRequired)  // 35
  MIRVO_COM_UNUSED_SLOT(put_IsReputationCheckingRequired)  // 36
};

struct ICoreWebView2Settings9 : ICoreWebView2Settings8 {
  static constexpr GUID iid = make_iid("0528a73b-e92d-49f4-927a-e547dddaa37d");
  MIRVO_COM_UNUSED_SLOT(get_IsNonClientRegionSupportEnabled)  // 37
  virtual HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL enabled) = 0;  // 38
};

// Reached through get_Profile of ICoreWebView2_13; what is set here is shared by every web view
// using the same profile.
struct ICoreWebView2Profile : IUnknown {
  static constexpr GUID iid = make_iid("79110ad3-cd5d-4373-8bc3-c60658f17a5f");
  MIRVO_COM_UNUSED_SLOT(get_ProfileName)               // 3
  MIRVO_COM_UNUSED_SLOT(get_IsInPrivateModeEnabled)    // 4
  MIRVO_COM_UNUSED_SLOT(get_ProfilePath)               // 5
  MIRVO_COM_UNUSED_SLOT(get_DefaultDownloadFolderPath) // 6
  MIRVO_COM_UNUSED_SLOT(put_DefaultDownloadFolderPath) // 7
  virtual HRESULT STDMETHODCALLTYPE get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* scheme) = 0;  // 8
  // Sets what pages see through the prefers-color-scheme media query, for all web views of this
  // profile.
  virtual HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME scheme) = 0;   // 9
};

}  // namespace mirvo::webview2
