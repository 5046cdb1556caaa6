// The events at the window's boundary besides navigations: launches of other
// programs through URI schemes registered with the system (ICoreWebView2_18),
// downloads (ICoreWebView2_4) and the user's context menu (ICoreWebView2_11).
#pragma once

#include "base.hpp"

namespace mirvo::webview2 {

struct ICoreWebView2ContextMenuRequestedEventArgs;

// The getter comes before the setter here, unlike NewWindowRequested.
struct ICoreWebView2LaunchingExternalUriSchemeEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("07d1a6c3-7175-4ba1-9306-e593ca07e46c");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                    // 3
  virtual HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* origin) = 0;    // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;         // 5
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;                // 6
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                 // 7
  MIRVO_COM_UNUSED_SLOT(GetDeferral)                                             // 8
};

struct ICoreWebView2LaunchingExternalUriSchemeEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("74f712e0-8165-43a9-a13f-0cce597e75df");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) = 0;
};

// Starts with its three events; the program reads only the address.
struct ICoreWebView2DownloadOperation : IUnknown {
  static constexpr GUID iid = make_iid("3d6b6cf2-afe1-44c7-a995-c65117714336");
  MIRVO_COM_UNUSED_SLOT(add_BytesReceivedChanged)          // 3
  MIRVO_COM_UNUSED_SLOT(remove_BytesReceivedChanged)       // 4
  MIRVO_COM_UNUSED_SLOT(add_EstimatedEndTimeChanged)       // 5
  MIRVO_COM_UNUSED_SLOT(remove_EstimatedEndTimeChanged)    // 6
  MIRVO_COM_UNUSED_SLOT(add_StateChanged)                  // 7
  MIRVO_COM_UNUSED_SLOT(remove_StateChanged)               // 8
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;  // 9
};

// put_Cancel here (a property, before the download is saved) is not the
// operation's Cancel method (which shows the cancelled download in the
// runtime's dialog).
struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("e99bbe21-43e9-4544-a732-282764eafa60");
  virtual HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;                                          // 4
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                                           // 5
  MIRVO_COM_UNUSED_SLOT(get_ResultFilePath)                                                                // 6
  MIRVO_COM_UNUSED_SLOT(put_ResultFilePath)                                                                // 7
  MIRVO_COM_UNUSED_SLOT(get_Handled)                                                                       // 8
  MIRVO_COM_UNUSED_SLOT(put_Handled)                                                                       // 9
  MIRVO_COM_UNUSED_SLOT(GetDeferral)                                                                       // 10
};

struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("efedc989-c396-41ca-83f7-07f845a55724");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) = 0;
};

// Only the event itself is used: the user opened the context menu.
struct ICoreWebView2ContextMenuRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("04d3fe1d-ab87-42fb-a898-da241d35b63c");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ContextMenuRequestedEventArgs* args) = 0;
};

}  // namespace mirvo::webview2
