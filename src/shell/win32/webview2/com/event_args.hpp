// The arguments that the runtime hands to the program's event handlers, and the
// request and response objects of the web-resource event.
#pragma once

#include "base.hpp"

namespace mirvo::webview2 {

// Passed to the NavigationStarting handler before the runtime leaves the current page. A handler
// that sets Cancel to TRUE stops this navigation.
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("5b495469-e119-438a-9b18-7604f25f2e49");
  // The runtime allocates the string and the caller owns it, freeing it with CoTaskMemFree. The
  // same holds for each LPWSTR out-parameter in these interfaces.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                   // 3
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;        // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;     // 5
  // Declaration order sets the vtable slot the runtime calls, so this placeholder must stay
  // between get_IsRedirected and get_Cancel. Removing it would move get_Cancel onto slot 6.
  MIRVO_COM_UNUSED_SLOT(get_RequestHeaders)                                     // 6
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;               // 7
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                // 8
  // The same id comes back from get_NavigationId of the NavigationCompleted arguments, which pairs
  // the start of a navigation with its end.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;           // 9
};

// The setters come before their getters here, unlike everywhere else.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("34acb11c-fc37-4418-9132-f9c21d1eafb9");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                            // 3
  // Handing a web view here makes the runtime load the requested page in it instead of opening a
  // window of its own.
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* new_window) = 0;        // 4
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** new_window) = 0;       // 5
  // TRUE with no new window given suppresses the popup altogether.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                       // 6
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                      // 7
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;                 // 8
  MIRVO_COM_UNUSED_SLOT(GetDeferral)                                                     // 9
  MIRVO_COM_UNUSED_SLOT(get_WindowFeatures)                                              // 10
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("0f99a40c-e962-4207-9e92-e3d542eff849");
  // The URI of the document that posted the message; compare it with the expected origin before
  // acting on the message.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;                  // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;       // 4
  // Fails when the page posted anything other than a string. get_WebMessageAsJson returns any
  // message, and gives a string message as a quoted JSON string.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;   // 5
};

struct ICoreWebView2WebResourceRequest : IUnknown {
  static constexpr GUID iid = make_iid("97055cd4-512c-4264-8b5f-e3f446cea6a5");
  // Only the URI and the method of a request are read; the placeholders keep get_Method at slot 5.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;  // 3
  MIRVO_COM_UNUSED_SLOT(put_Uri)                               // 4
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;  // 5
  MIRVO_COM_UNUSED_SLOT(put_Method)                            // 6
  MIRVO_COM_UNUSED_SLOT(get_Content)                           // 7
  MIRVO_COM_UNUSED_SLOT(put_Content)                           // 8
  MIRVO_COM_UNUSED_SLOT(get_Headers)                           // 9
};

// Made by ICoreWebView2Environment::CreateWebResourceResponse; the program
// only hands it back to the runtime.
struct ICoreWebView2WebResourceResponse : IUnknown {
  static constexpr GUID iid = make_iid("aafcc94f-fa27-48fd-97df-830ef75aaec9");
  // Every slot past IUnknown is a placeholder, so the only calls made on this object are AddRef,
  // Release and QueryInterface.
  MIRVO_COM_UNUSED_SLOT(get_Content)      // 3
  MIRVO_COM_UNUSED_SLOT(put_Content)      // 4
  MIRVO_COM_UNUSED_SLOT(get_Headers)      // 5
  MIRVO_COM_UNUSED_SLOT(get_StatusCode)   // 6
  MIRVO_COM_UNUSED_SLOT(put_StatusCode)   // 7
  MIRVO_COM_UNUSED_SLOT(get_ReasonPhrase) // 8
  MIRVO_COM_UNUSED_SLOT(put_ReasonPhrase) // 9
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("453e667f-12c7-49d4-be6d-ddbe7956f57a");
  // The request comes back with a reference the caller must Release, per the COM rule for
  // interface out-parameters.
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;     // 3
  MIRVO_COM_UNUSED_SLOT(get_Response)                                                               // 4
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;   // 5
  MIRVO_COM_UNUSED_SLOT(GetDeferral)                                                                // 6
  MIRVO_COM_UNUSED_SLOT(get_ResourceContext)                                                        // 7
};

// Its first version has a single method; the program reads nothing else.
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("8155a9a4-1474-4a86-8cae-151b0fa6b8ca");
  // Says which of the runtime's processes failed; a handler chooses its recovery, such as a
  // Reload, from this value.
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;  // 3
};

}  // namespace mirvo::webview2
