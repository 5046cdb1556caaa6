// Web notifications (new Notification(...) in a page): ICoreWebView2_20 up to
// 24, which adds NotificationReceived, and the notification objects. A host
// that marks a notification handled shows it itself and reports back to the
// page what became of it.
#pragma once

#include "attention_handlers.hpp"
#include "base.hpp"
#include "web_view.hpp"

namespace mirvo::webview2 {

// Versions 20 to 23 declare only placeholders, but each must stay in the chain for its slots.
// Version 19 ends at 120, and then 1 + 1 + 2 + 1 slots bring the count to 125, so
// add_NotificationReceived lands at 126.
struct ICoreWebView2_20 : ICoreWebView2_19 {
  static constexpr GUID iid = make_iid("b4bc1926-7305-11ee-b962-0242ac120002");
  MIRVO_COM_UNUSED_SLOT(get_FrameId)  // 121
};

struct ICoreWebView2_21 : ICoreWebView2_20 {
  static constexpr GUID iid = make_iid("c4980dea-587b-43b9-8143-3ef3bf552d95");
  MIRVO_COM_UNUSED_SLOT(ExecuteScriptWithResult)  // 122
};

// Two placeholders here, against one in each neighbouring version; miscounting them would shift
// both NotificationReceived methods.
struct ICoreWebView2_22 : ICoreWebView2_21 {
  static constexpr GUID iid = make_iid("db75dfc7-a857-4632-a398-6969dde26c0a");
  MIRVO_COM_UNUSED_SLOT(AddWebResourceRequestedFilterWithRequestSourceKinds)     // 123
  MIRVO_COM_UNUSED_SLOT(RemoveWebResourceRequestedFilterWithRequestSourceKinds)  // 124
};

struct ICoreWebView2_23 : ICoreWebView2_22 {
  static constexpr GUID iid = make_iid("508f0db5-90c4-5872-90a7-267a91377502");
  MIRVO_COM_UNUSED_SLOT(PostWebMessageAsJsonWithAdditionalObjects)  // 125
};

// QueryInterface for this iid fails on runtimes older than this version, and the handler cannot be
// registered there.
struct ICoreWebView2_24 : ICoreWebView2_23 {
  static constexpr GUID iid = make_iid("39a7ad55-4287-5cc1-88a1-c6f458593824");
  // Writes a token that remove_NotificationReceived takes back to unregister the same handler.
  virtual HRESULT STDMETHODCALLTYPE add_NotificationReceived(ICoreWebView2NotificationReceivedEventHandler* handler,
                                                             EventToken* token) = 0;  // 126
  virtual HRESULT STDMETHODCALLTYPE remove_NotificationReceived(EventToken token) = 0;  // 127
};

// The setter of Handled comes before its getter.
struct ICoreWebView2NotificationReceivedEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("1512dd5b-5514-4f85-886e-21c3a4c9cfe6");
  // The origin of the page that created the notification, the value a host shows as its source.
  virtual HRESULT STDMETHODCALLTYPE get_SenderOrigin(LPWSTR* origin) = 0;                          // 3
  // The notification comes back with a reference the caller must Release. The host keeps this
  // object to call the Report methods on it later.
  virtual HRESULT STDMETHODCALLTYPE get_Notification(ICoreWebView2Notification** notification) = 0;  // 4
  // TRUE keeps the runtime from showing the notification itself. Since no deferral is taken,
  // Handled has to be set before Invoke returns.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                                  // 5
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                                 // 6
  MIRVO_COM_UNUSED_SLOT(GetDeferral)                                                                // 7
};

struct ICoreWebView2Notification : IUnknown {
  static constexpr GUID iid = make_iid("b7434d98-6bc8-419d-9da5-fb5a96d4dacd");
  // Fires when the page closes the notification from script; the host then removes whatever it is
  // showing.
  virtual HRESULT STDMETHODCALLTYPE add_CloseRequested(ICoreWebView2NotificationCloseRequestedEventHandler* handler,
                                                       EventToken* token) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE remove_CloseRequested(EventToken token) = 0;  // 4
  // Fires the notification's show event in the page; call it once the host has actually displayed
  // it.
  virtual HRESULT STDMETHODCALLTYPE ReportShown() = 0;                            // 5
  // Fires the page's click event for this notification.
  virtual HRESULT STDMETHODCALLTYPE ReportClicked() = 0;                          // 6
  // Fires the page's close event; after this the notification is finished.
  virtual HRESULT STDMETHODCALLTYPE ReportClosed() = 0;                           // 7
  // Body and Title come from the page's notification; the caller frees each string with
  // CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Body(LPWSTR* body) = 0;                   // 8
  MIRVO_COM_UNUSED_SLOT(get_Direction)                                            // 9
  MIRVO_COM_UNUSED_SLOT(get_Language)                                             // 10
  MIRVO_COM_UNUSED_SLOT(get_Tag)                                                  // 11
  MIRVO_COM_UNUSED_SLOT(get_IconUri)                                              // 12
  virtual HRESULT STDMETHODCALLTYPE get_Title(LPWSTR* title) = 0;                 // 13
  MIRVO_COM_UNUSED_SLOT(get_BadgeUri)                                             // 14
  MIRVO_COM_UNUSED_SLOT(get_BodyImageUri)                                         // 15
  MIRVO_COM_UNUSED_SLOT(get_ShouldRenotify)                                       // 16
  MIRVO_COM_UNUSED_SLOT(get_RequiresInteraction)                                  // 17
  virtual HRESULT STDMETHODCALLTYPE get_IsSilent(BOOL* value) = 0;                // 18
  MIRVO_COM_UNUSED_SLOT(get_Timestamp)                                            // 19
  MIRVO_COM_UNUSED_SLOT(GetVibrationPattern)                                      // 20
};

}  // namespace mirvo::webview2
