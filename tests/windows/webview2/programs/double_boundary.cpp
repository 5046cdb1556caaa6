// The double's events at the window's boundary besides top-level navigations:
// downloads, the context menu and launches of other programs, with what the
// host decided about each, all logged.
#include "double_log.hpp"
#include "double_web_view.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2::double_runtime {
namespace {

// The operation carries only the URI it was made with; get_Uri hands out a fresh copy of it on
// every call.
class DownloadOperation final : public ComObject<ICoreWebView2DownloadOperation> {
 public:
  explicit DownloadOperation(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return *uri = co_string_copy(uri_), S_OK; }

 private:
  std::wstring uri_;
};

class DownloadArgs final : public ComObject<ICoreWebView2DownloadStartingEventArgs> {
 public:
  explicit DownloadArgs(std::wstring uri) : operation_(make_com<DownloadOperation>(std::move(uri))) {}
  // The caller gets its own reference to the one operation, as COM out-parameters require, and
  // releases it.
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override {
    *operation = operation_.get();
    operation_->AddRef();
    return S_OK;
  }
  // The assignment is made before S_OK is returned through the comma operator.
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return *cancel = cancel_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return cancel_ = cancel, S_OK; }
  // Read back by raise_download once the handler has returned.
  bool cancelled() const { return cancel_; }

 private:
  ComPtr<DownloadOperation> operation_;
  BOOL cancel_ = FALSE;
};

// Carries the launch's URI, origin and whether the user started it, plus the cancel flag the host
// may set.
class LaunchArgs final : public ComObject<ICoreWebView2LaunchingExternalUriSchemeEventArgs> {
 public:
  LaunchArgs(std::wstring uri, std::wstring origin, bool user)
      : uri_(std::move(uri)), origin_(std::move(origin)), user_(user) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return *uri = co_string_copy(uri_), S_OK; }
  HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* origin) override {
    return *origin = co_string_copy(origin_), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return *user = user_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return *cancel = cancel_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return cancel_ = cancel, S_OK; }
  bool cancelled() const { return cancel_; }

 private:
  std::wstring uri_;
  std::wstring origin_;
  BOOL user_;
  BOOL cancel_ = FALSE;
};

}  // namespace

// Defines the add_ and remove_ pair of one event: both refuse after close and log the web view's
// generation; each event has one Registration, so a second add replaces the first handler, and
// tokens come from the web view's shared counter, so no two events hand out the same token.
#define MIRVO_DOUBLE_EVENT(Event, Handler, slot)                                               \
  HRESULT WebView::add_##Event(Handler* handler, EventToken* token) {                          \
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();                                                         \
    log_event("add_handler", {{"event", #Event}, {"generation", std::to_string(generation_)}}); \
    slot.add(handler, token, next_token_);                                                     \
    return S_OK;                                                                               \
  }                                                                                            \
  HRESULT WebView::remove_##Event(EventToken token) {                                          \
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();                                                         \
    log_event("remove_handler", {{"event", #Event}, {"generation", std::to_string(generation_)}}); \
    slot.remove(#Event, token);                                                                \
    return S_OK;                                                                               \
  }

// The five events the web view raises besides its top-level navigations.
MIRVO_DOUBLE_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler, frame_navigation_handler_)
MIRVO_DOUBLE_EVENT(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler, frame_completion_handler_)
MIRVO_DOUBLE_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler, download_handler_)
MIRVO_DOUBLE_EVENT(ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler, context_menu_handler_)
MIRVO_DOUBLE_EVENT(LaunchingExternalUriScheme, ICoreWebView2LaunchingExternalUriSchemeEventHandler,
                   external_launch_handler_)

#undef MIRVO_DOUBLE_EVENT

void WebView::raise_download(const std::wstring& uri) {
  // The arguments exist even without a handler, so the log's cancel field then reads 0.
  auto args = make_com<DownloadArgs>(uri);
  // A registered handler counts as not handled once the controller is closed, and is not called.
  const bool handled = download_handler_ && !lifetime_->closed();
  if (handled) download_handler_.get()->Invoke(this, args.get());
  // As the runtime does: without a handler that cancels, the file is saved.
  log_event("download_starting", {{"uri", utf8(uri.c_str())},
                                  {"handled", flag(handled)},
                                  {"cancel", flag(args->cancelled())}});
}

void WebView::raise_context_menu() {
  // This event alone is logged before its handler runs.
  const bool handled = context_menu_handler_ && !lifetime_->closed();
  log_event("context_menu_requested", {{"handled", flag(handled)}});
  // The host reads nothing of the arguments.
  if (handled) context_menu_handler_.get()->Invoke(this, nullptr);
}

// The launch is logged after the handler, so cancel shows the host's decision; dialog is its
// opposite, the prompt the runtime would show when the launch is not cancelled.
void WebView::raise_external_launch(const std::wstring& uri, const std::wstring& origin, bool user_initiated) {
  auto args = make_com<LaunchArgs>(uri, origin, user_initiated);
  const bool handled = external_launch_handler_ && !lifetime_->closed();
  // Called only while open and registered; otherwise cancel stays FALSE and the log shows the
  // dialog.
  if (handled) external_launch_handler_.get()->Invoke(this, args.get());
  log_event("external_launch", {{"uri", utf8(uri.c_str())},
                                {"origin", utf8(origin.c_str())},
                                {"user", flag(user_initiated)},
                                {"handled", flag(handled)},
                                {"cancel", flag(args->cancelled())},
                                {"dialog", flag(!args->cancelled())}});
}

}  // namespace mirvo::webview2::double_runtime
