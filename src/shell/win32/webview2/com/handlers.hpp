// The callback interfaces: each has one method, Invoke, in slot 3. The program
// implements the ones it registers; the runtime (or its test double) calls them.
#pragma once

#include "base.hpp"

namespace mirvo::webview2 {

// Both loader entry points in loader_exports.hpp report through this. error carries the creation
// HRESULT and result is null when creation failed, so check error before using result.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  static constexpr GUID iid = make_iid("4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d");
  // result is only borrowed for the call; a handler that keeps it must AddRef it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* result) = 0;
};

// Reports the controller that hosts the web view in a window. Check error before result, as for
// the environment handler.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr GUID iid = make_iid("6c4819f3-c9b7-4260-8127-c9f5bde7f68c");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* result) = 0;
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr GUID iid = make_iid("b99369f3-9b11-47b5-bc6f-8e7895fcea17");
  // id is valid only during the call and must be copied to be kept.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR id) = 0;
};

// Called once with the outcome of an ExecuteScript; a script whose value is undefined yields the
// text null.
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  static constexpr GUID iid = make_iid("49511172-cc67-4bca-9923-137112f4c4cc");
  // `result` is the script's value as JSON text.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result) = 0;
};

// The same handler type serves top-level and child-frame navigation starts, through
// add_NavigationStarting and add_FrameNavigationStarting.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("9adbe429-f36d-432b-9ddc-f8881fbd76e3");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// sender is the web view the message came from, which lets one handler serve several web views.
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("57213f19-00e6-49fa-8e07-898ea01ecbd2");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// The handler settles the popup before Invoke returns, through Handled and NewWindow on the
// arguments.
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("d4c185fe-c81c-4989-97af-2d3fa7ab5651");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// Runs only for requests matched by a filter given to AddWebResourceRequestedFilter.
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("ab00b74c-15f1-4646-80e8-e76341d25d71");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

struct ICoreWebView2BrowserProcessExitedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("fa504257-a216-4911-a860-fe8825712861");
  // The sender is the environment rather than a web view, because the browser process backs every
  // web view of that environment. Once it exits, all of them are gone.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender,
                                           ICoreWebView2BrowserProcessExitedEventArgs* args) = 0;
};

}  // namespace mirvo::webview2
