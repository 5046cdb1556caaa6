// The double's title, permission and notification events: what the page
// would do (change its title, ask for a permission, show a notification,
// close it) and what the host answers, all logged.
#include <cstdlib>

#include "double_log.hpp"
#include "double_web_view.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2::double_runtime {

class PermissionArgs final : public ComObject<ICoreWebView2PermissionRequestedEventArgs> {
 public:
  PermissionArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind) : uri_(std::move(uri)), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return *uri = co_string_copy(uri_), S_OK; }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override {
    return *kind = kind_, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override { return *state = state_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override { return state_ = state, S_OK; }
  COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }

 private:
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

// One page notification. As the runtime does, it refuses reports unless the
// host took it (Handled), a click or close before it was shown, and a second
// click or close; the double logs each refusal as "bad_report".
class PageNotification final : public ComObject<ICoreWebView2Notification> {
 public:
  PageNotification(int id, std::wstring title, std::wstring body, bool silent, std::shared_ptr<Lifetime> lifetime)
      : id_(id), title_(std::move(title)), body_(std::move(body)), silent_(silent), lifetime_(std::move(lifetime)) {}

  HRESULT STDMETHODCALLTYPE add_CloseRequested(ICoreWebView2NotificationCloseRequestedEventHandler* handler,
                                               EventToken* token) override {
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
    log_event("add_handler", {{"event", "CloseRequested"}, {"generation", "notification " + std::to_string(id_)}});
    close_handler_.add(handler, token, next_token_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_CloseRequested(EventToken token) override {
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
    log_event("remove_handler", {{"event", "CloseRequested"}, {"generation", "notification " + std::to_string(id_)}});
    close_handler_.remove("CloseRequested", token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReportShown() override { return report("shown", !shown_); }
  HRESULT STDMETHODCALLTYPE ReportClicked() override { return report("clicked", shown_ && !ended_); }
  HRESULT STDMETHODCALLTYPE ReportClosed() override { return report("closed", shown_ && !ended_); }
  HRESULT STDMETHODCALLTYPE get_Body(LPWSTR* body) override {
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
    return *body = co_string_copy(body_), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Title(LPWSTR* title) override {
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
    return *title = co_string_copy(title_), S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsSilent(BOOL* silent) override {
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
    return *silent = silent_ ? TRUE : FALSE, S_OK;
  }

  void set_handled() { handled_ = true; }
  void raise_close_requested() {
    log_event("notification_close_requested", {{"id", std::to_string(id_)}, {"handled", flag(bool(close_handler_))}});
    // Kept alive through Invoke: the host may remove the handler from inside it.
    auto handler = ComPtr<ICoreWebView2NotificationCloseRequestedEventHandler>::share(close_handler_.get());
    if (handler && !lifetime_->closed()) handler->Invoke(this, nullptr);
  }

 private:
  HRESULT report(const char* what, bool in_order) {
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
    if (!handled_ || !in_order) {
      log_event("bad_report", {{"id", std::to_string(id_)}, {"report", what}});
      return after_close_result;
    }
    if (std::string_view(what) == "shown")
      shown_ = true;
    else
      ended_ = true;
    log_event("notification_report", {{"id", std::to_string(id_)}, {"report", what}});
    return S_OK;
  }

  int id_;
  std::wstring title_;
  std::wstring body_;
  bool silent_;
  std::shared_ptr<Lifetime> lifetime_;
  bool handled_ = false;
  bool shown_ = false;
  bool ended_ = false;
  std::int64_t next_token_ = 1;
  Registration<ICoreWebView2NotificationCloseRequestedEventHandler> close_handler_;
};

namespace {

// Handled cannot be taken back once set.
class NotificationArgs final : public ComObject<ICoreWebView2NotificationReceivedEventArgs> {
 public:
  NotificationArgs(std::wstring origin, ComPtr<PageNotification> notification)
      : origin_(std::move(origin)), notification_(std::move(notification)) {}
  HRESULT STDMETHODCALLTYPE get_SenderOrigin(LPWSTR* origin) override { return *origin = co_string_copy(origin_), S_OK; }
  HRESULT STDMETHODCALLTYPE get_Notification(ICoreWebView2Notification** notification) override {
    *notification = notification_.get();
    notification_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    if (!handled && handled_) return E_INVALIDARG;
    handled_ = handled;
    if (handled) notification_->set_handled();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return *handled = handled_, S_OK; }
  bool handled() const { return handled_; }

 private:
  std::wstring origin_;
  ComPtr<PageNotification> notification_;
  BOOL handled_ = FALSE;
};

bool old_runtime() {
  wchar_t value[8];
  return GetEnvironmentVariableW(L"MIRVO_WEBVIEW2_DOUBLE_OLD_RUNTIME", value, 8) > 0;
}

const char* state_name(COREWEBVIEW2_PERMISSION_STATE state) {
  switch (state) {
    case COREWEBVIEW2_PERMISSION_STATE_ALLOW:
      return "allow";
    case COREWEBVIEW2_PERMISSION_STATE_DENY:
      return "deny";
    default:
      return "default";
  }
}

}  // namespace

HRESULT WebView::QueryInterface(REFIID iid, void** out) {
  if (old_runtime() && (iid == ICoreWebView2_20::iid || iid == ICoreWebView2_21::iid || iid == ICoreWebView2_22::iid ||
                        iid == ICoreWebView2_23::iid || iid == ICoreWebView2_24::iid)) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  return ComObject::QueryInterface(iid, out);
}

HRESULT WebView::add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler, EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "DocumentTitleChanged"}, {"generation", std::to_string(generation_)}});
  title_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_DocumentTitleChanged(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "DocumentTitleChanged"}, {"generation", std::to_string(generation_)}});
  title_handler_.remove("DocumentTitleChanged", token);
  return S_OK;
}

HRESULT WebView::get_DocumentTitle(LPWSTR* title) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  *title = co_string_copy(title_);
  return S_OK;
}

HRESULT WebView::add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler, EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "PermissionRequested"}, {"generation", std::to_string(generation_)}});
  permission_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_PermissionRequested(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "PermissionRequested"}, {"generation", std::to_string(generation_)}});
  permission_handler_.remove("PermissionRequested", token);
  return S_OK;
}

HRESULT WebView::add_NotificationReceived(ICoreWebView2NotificationReceivedEventHandler* handler, EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "NotificationReceived"}, {"generation", std::to_string(generation_)}});
  notification_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_NotificationReceived(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "NotificationReceived"}, {"generation", std::to_string(generation_)}});
  notification_handler_.remove("NotificationReceived", token);
  return S_OK;
}

void WebView::raise_title(const std::wstring& title) {
  title_ = title;
  log_event("title_changed", {{"title", utf8(title.c_str())}, {"handled", flag(bool(title_handler_))}});
  auto handler = ComPtr<ICoreWebView2DocumentTitleChangedEventHandler>::share(title_handler_.get());
  if (handler && !lifetime_->closed()) handler->Invoke(this, nullptr);
}

void WebView::raise_permission(const std::wstring& uri, COREWEBVIEW2_PERMISSION_KIND kind) {
  auto args = make_com<PermissionArgs>(uri, kind);
  auto handler = ComPtr<ICoreWebView2PermissionRequestedEventHandler>::share(permission_handler_.get());
  if (handler && !lifetime_->closed()) handler->Invoke(this, args.get());
  log_event("permission_requested",
            {{"uri", utf8(uri.c_str())}, {"kind", std::to_string(int(kind))}, {"state", state_name(args->state())}});
}

void WebView::raise_notification(const std::wstring& origin, const std::wstring& title, const std::wstring& body,
                                 bool silent) {
  static int next_id = 1;
  const int id = next_id++;
  auto notification = make_com<PageNotification>(id, title, body, silent, lifetime_);
  auto args = make_com<NotificationArgs>(origin, notification);
  auto handler = ComPtr<ICoreWebView2NotificationReceivedEventHandler>::share(notification_handler_.get());
  if (handler && !lifetime_->closed()) handler->Invoke(this, args.get());
  log_event("notification_received", {{"id", std::to_string(id)},
                                      {"origin", utf8(origin.c_str())},
                                      {"title", utf8(title.c_str())},
                                      {"body", utf8(body.c_str())},
                                      {"handled", flag(args->handled())},
                                      {"default_ui", flag(!args->handled())}});
  last_notification_ = ComPtr<ICoreWebView2Notification>::share(notification.get());
}

void WebView::close_last_notification() {
  if (last_notification_) static_cast<PageNotification*>(last_notification_.get())->raise_close_requested();
}

}  // namespace mirvo::webview2::double_runtime
