// The double's web view: records what the host asks of it and raises the
// events that the playback script calls for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "double_objects.hpp"

namespace mirvo::webview2::double_runtime {

class PageNotification;

class WebView final
    : public ComObject<ICoreWebView2_24, ICoreWebView2, ICoreWebView2_2, ICoreWebView2_3, ICoreWebView2_4,
                       ICoreWebView2_5, ICoreWebView2_6, ICoreWebView2_7, ICoreWebView2_8, ICoreWebView2_9,
                       ICoreWebView2_10, ICoreWebView2_11, ICoreWebView2_12, ICoreWebView2_13, ICoreWebView2_14,
                       ICoreWebView2_15, ICoreWebView2_16, ICoreWebView2_17, ICoreWebView2_18, ICoreWebView2_19,
                       ICoreWebView2_20, ICoreWebView2_21, ICoreWebView2_22, ICoreWebView2_23> {
 public:
  // With MIRVO_WEBVIEW2_DOUBLE_OLD_RUNTIME set, the web view is one of a
  // runtime before ICoreWebView2_20: it has no NotificationReceived.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  WebView(int generation, ComPtr<Environment> environment, std::shared_ptr<Lifetime> lifetime);

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  // Answers with the value the script gave last (`page_colours`), or null.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  void set_script_result(std::wstring json) { script_result_ = std::move(json); }
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** profile) override;
  HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) override;
  // Title, permissions and notifications (double_attention.cpp).
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                                     EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken token) override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                    EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_NotificationReceived(ICoreWebView2NotificationReceivedEventHandler* handler,
                                                     EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NotificationReceived(EventToken token) override;
  // Frames' navigations, downloads, the context menu and launches of other
  // programs (double_boundary.cpp).
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                         EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                 EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* handler,
                                                     EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventToken token) override;
  HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(ICoreWebView2LaunchingExternalUriSchemeEventHandler* handler,
                                                           EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme(EventToken token) override;

  // Events, raised by the playback. Each logs what the host decided. Once the
  // controller is closed, no handler runs.
  // A navigation that is not cancelled becomes the document's address; each
  // one ends later with NavigationCompleted, failed or answered as the armed
  // faults say (a redirect continues the navigation before it).
  void raise_navigation(const std::wstring& uri, bool user_initiated, bool redirected);
  // From the current document, or from a document at `source`.
  void raise_message(const std::wstring& text);
  void raise_message_from(const std::wstring& source, const std::wstring& text);
  void raise_new_window(const std::wstring& uri, bool user_initiated);
  void raise_resource_request(const std::wstring& uri);
  void raise_process_failure(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // The document's title becomes `title`.
  void raise_title(const std::wstring& title);
  // A document at `uri` asks for the permission `kind`; logs the host's answer.
  void raise_permission(const std::wstring& uri, COREWEBVIEW2_PERMISSION_KIND kind);
  // A page of `origin` shows a notification; without a host that handles it,
  // the runtime's own UI would show it (logged as `default_ui`).
  void raise_notification(const std::wstring& origin, const std::wstring& title, const std::wstring& body,
                          bool silent);
  // The page closes its last notification (notification.close()).
  void close_last_notification();
  // A child frame navigates to `uri`; with `becomes_download` its answer is a
  // file, so the download starts before the navigation ends.
  // When the navigation of a frame becomes a download: never, before its
  // completion is reported, or after.
  enum class FrameDownload { none, before_completion, after_completion };
  void raise_frame_navigation(const std::wstring& uri, FrameDownload download);
  // A download that no navigation announced: a link with a download
  // attribute, the context menu's "save as", a blob: address.
  void raise_download(const std::wstring& uri);
  // The user opens the context menu.
  void raise_context_menu();
  // A document of `origin` asks for `uri`, of a scheme registered with the
  // system; without a handler that cancels, the runtime asks the user in a
  // dialog of its own (logged as `dialog`).
  void raise_external_launch(const std::wstring& uri, const std::wstring& origin, bool user_initiated);

  // A key goes down while the web view has the focus, with the modifiers
  // named; the controller offers it to the host (its controller sets this).
  std::function<void(UINT virtual_key, bool control, bool shift, bool alt)> key_pressed;

  int generation() const { return generation_; }
  Environment& environment() const { return *environment_.get(); }

 private:
  int generation_;
  std::shared_ptr<Lifetime> lifetime_;
  ComPtr<Environment> environment_;
  ComPtr<Settings> settings_;
  ComPtr<Profile> profile_;
  std::wstring source_;
  std::vector<std::wstring> filters_;
  // `external`: the navigation asked for another program.
  void complete_navigation(const std::wstring& uri, UINT64 id, bool cancelled, bool external);

  Registration<ICoreWebView2NavigationStartingEventHandler> navigation_handler_;
  Registration<ICoreWebView2NavigationCompletedEventHandler> completion_handler_;
  UINT64 navigation_id_ = 0;
  Registration<ICoreWebView2NewWindowRequestedEventHandler> new_window_handler_;
  Registration<ICoreWebView2ProcessFailedEventHandler> failure_handler_;
  Registration<ICoreWebView2WebMessageReceivedEventHandler> message_handler_;
  Registration<ICoreWebView2WebResourceRequestedEventHandler> resource_handler_;
  Registration<ICoreWebView2DocumentTitleChangedEventHandler> title_handler_;
  Registration<ICoreWebView2PermissionRequestedEventHandler> permission_handler_;
  Registration<ICoreWebView2NotificationReceivedEventHandler> notification_handler_;
  Registration<ICoreWebView2NavigationStartingEventHandler> frame_navigation_handler_;
  Registration<ICoreWebView2NavigationCompletedEventHandler> frame_completion_handler_;
  Registration<ICoreWebView2DownloadStartingEventHandler> download_handler_;
  Registration<ICoreWebView2ContextMenuRequestedEventHandler> context_menu_handler_;
  Registration<ICoreWebView2LaunchingExternalUriSchemeEventHandler> external_launch_handler_;
  // Shared by top-level and frame navigations, as the runtime's ids are.
  UINT64 next_navigation_id_ = 1;
  std::wstring title_;
  ComPtr<ICoreWebView2Notification> last_notification_;  // a PageNotification
  std::int64_t next_token_ = 1;
  int next_script_ = 1;
  std::wstring script_result_ = L"null";
};

}  // namespace mirvo::webview2::double_runtime
