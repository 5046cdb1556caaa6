// The callback interfaces of the events that draw the user's attention: the
// page's title (for the unread count in it), its permission requests and its
// web notifications. Each has one method, Invoke, in slot 3.
#pragma once

#include "base.hpp"

namespace mirvo::webview2 {

struct ICoreWebView2PermissionRequestedEventArgs;
struct ICoreWebView2Notification;
struct ICoreWebView2NotificationReceivedEventArgs;

struct ICoreWebView2DocumentTitleChangedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("f5f2b923-953e-4042-9f95-f3a118e1afd4");
  // `args` carries nothing: the title is read from the sender.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("15e1c6a3-c72a-4df3-91d7-d097fbec6bfd");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) = 0;
};

struct ICoreWebView2NotificationReceivedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("89c5d598-8788-423b-be97-e6e01c0f9ee3");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NotificationReceivedEventArgs* args) = 0;
};

// Raised when the page closes its notification itself; `args` carries nothing.
struct ICoreWebView2NotificationCloseRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("47c32d23-1e94-4733-85f1-d9bf4acd0974");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Notification* sender, IUnknown* args) = 0;
};

}  // namespace mirvo::webview2
