#include "double_web_view.hpp"

#include "double_log.hpp"
#include "double_playback.hpp"
#include "double_tasks.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2::double_runtime {
namespace {

class NavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationArgs(std::wstring uri, bool user, bool redirected, UINT64 id)
      : uri_(std::move(uri)), user_(user), redirected_(redirected), id_(id) {}
  // Returns E_OUTOFMEMORY only when the string copy comes back null. The comma form in the getters
  // below stores the value and returns S_OK.
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return (*uri = co_string_copy(uri_)) ? S_OK : E_OUTOFMEMORY; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return *user = user_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override { return *redirected = redirected_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return *cancel = cancel_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return cancel_ = cancel, S_OK; }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override { return *id = id_, S_OK; }
  // Read after the handler returns: it reflects whatever the handler last passed to put_Cancel.
  bool cancelled() const { return cancel_; }

 private:
  std::wstring uri_;
  BOOL user_;
  BOOL redirected_;
  UINT64 id_;
  BOOL cancel_ = FALSE;
};

// Implements both interfaces, so a host that asks for the second one can also read the HTTP
// status.
class CompletionArgs final
    : public ComObject<ICoreWebView2NavigationCompletedEventArgs2, ICoreWebView2NavigationCompletedEventArgs> {
 public:
  CompletionArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, int http_status, UINT64 id)
      : success_(success), status_(status), http_status_(http_status), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override { return *success = success_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
    return *status = status_, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override { return *id = id_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* status) override { return *status = http_status_, S_OK; }

 private:
  BOOL success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  int http_status_;
  UINT64 id_;
};

class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  NewWindowArgs(std::wstring uri, bool user) : uri_(std::move(uri)), user_(user) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return (*uri = co_string_copy(uri_)) ? S_OK : E_OUTOFMEMORY; }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* new_window) override {
    // Keeps its own reference to the web view the host supplies; has_new_window then feeds the
    // popup decision.
    new_window_ = ComPtr<ICoreWebView2>::share(new_window);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** new_window) override {
    *new_window = new_window_.get();
    // AddRefs for the caller, as COM out-parameters require, and yields null with S_OK when no web
    // view was set.
    if (*new_window) (*new_window)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return handled_ = handled, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return *handled = handled_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return *user = user_, S_OK; }
  bool handled() const { return handled_; }
  bool has_new_window() const { return bool(new_window_); }

 private:
  std::wstring uri_;
  BOOL user_;
  BOOL handled_ = FALSE;
  ComPtr<ICoreWebView2> new_window_;
};

class MessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::wstring source, std::wstring text) : source_(std::move(source)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return *uri = co_string_copy(source_), S_OK; }
  // The page posted a string, so its JSON form is that string quoted; the
  // host has no use for it.
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return E_NOTIMPL; }
  // Always succeeds, since every message the double sends is a string.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    return *text = co_string_copy(text_), S_OK;
  }

 private:
  std::wstring source_;
  std::wstring text_;
};

class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return *uri = co_string_copy(uri_), S_OK; }
  // Every request reports GET.
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return *method = co_string_copy(L"GET"), S_OK; }

 private:
  std::wstring uri_;
};

class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  // The request is made once, so each get_Request call returns the same object with one more
  // reference.
  explicit ResourceArgs(std::wstring uri) : request_(make_com<Request>(std::move(uri))) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = request_.get();
    request_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = ComPtr<ICoreWebView2WebResourceResponse>::share(response);
    return S_OK;
  }
  // Every response comes from this runtime's environment.
  const Response* response() const { return static_cast<const Response*>(response_.get()); }

 private:
  ComPtr<Request> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
};

class FailureArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit FailureArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    return *kind = kind_, S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// Schemes that the runtime hands to another program (the double takes every
// such scheme as registered with the system).
bool launches_program(const std::wstring& uri) {
  const auto colon = uri.find(L':');
  if (colon == std::wstring::npos) return false;
  std::wstring scheme = uri.substr(0, colon);
  for (auto& c : scheme) c = wchar_t(towlower(c));
  for (const wchar_t* own : {L"http", L"https", L"about", L"data", L"blob", L"file", L"javascript"})
    if (scheme == own) return false;
  return true;
}

// "https://host:port" of a web address; empty for any other.
std::wstring origin_of(const std::wstring& uri) {
  const auto separator = uri.find(L"://");
  if (separator == std::wstring::npos || !(uri.starts_with(L"http:") || uri.starts_with(L"https:"))) return {};
  const auto end = uri.find_first_of(L"/?#", separator + 3);
  return uri.substr(0, end);
}

// "http://mirvo.localhost/*" style filters: '*' matches any run of characters.
bool wildcard_match(const wchar_t* pattern, const wchar_t* text) {
  if (*pattern == L'\0') return *text == L'\0';
  // A star first tries to match nothing, then consumes one character and tries again. For "a*c"
  // against "abc", the empty match fails at "bc", while consuming 'b' leaves "c" against "c",
  // which matches.
  if (*pattern == L'*') return wildcard_match(pattern + 1, text) || (*text && wildcard_match(pattern, text + 1));
  return *pattern == *text && wildcard_match(pattern + 1, text + 1);
}


}  // namespace

// The settings and profile objects are given this web view's lifetime object.
WebView::WebView(int generation, ComPtr<Environment> environment, std::shared_ptr<Lifetime> lifetime)
    : generation_(generation),
      lifetime_(std::move(lifetime)),
      environment_(std::move(environment)),
      settings_(make_com<Settings>(lifetime_)),
      profile_(make_com<Profile>(lifetime_)) {}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  *settings = settings_.get();
  // Hands out the single settings object with one more reference for the caller.
  settings_->AddRef();
  return S_OK;
}

HRESULT WebView::get_Source(LPWSTR* uri) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  *uri = co_string_copy(source_);
  return S_OK;
}

HRESULT WebView::Navigate(LPCWSTR uri) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  // A null URI is treated as an empty one.
  const std::wstring target = uri ? uri : L"";
  // With the time, so that a test can see how far apart retries come.
  log_event("navigate", {{"generation", std::to_string(generation_)},
                         {"uri", utf8(target.c_str())},
                         {"ms", std::to_string(GetTickCount64())}});
  // Loading the script before any event is raised lets fault commands at its head reach this very
  // navigation.
  load_script_once();
  auto self = ComPtr<WebView>::share(this);
  // The task raises the navigation, which posts its completion, and then calls on_host_navigated,
  // which posts the first playback step. The completion is therefore queued ahead of that step.
  // self keeps the web view alive until the task runs.
  post_task([self, target] {
    self->raise_navigation(target, false, false);
    on_host_navigated(self.get());
  });
  return S_OK;
}

HRESULT WebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "NavigationStarting"}, {"generation", std::to_string(generation_)}});
  navigation_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_NavigationStarting(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "NavigationStarting"}, {"generation", std::to_string(generation_)}});
  navigation_handler_.remove("NavigationStarting", token);
  return S_OK;
}

HRESULT WebView::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "NavigationCompleted"}, {"generation", std::to_string(generation_)}});
  completion_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_NavigationCompleted(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "NavigationCompleted"}, {"generation", std::to_string(generation_)}});
  completion_handler_.remove("NavigationCompleted", token);
  return S_OK;
}

HRESULT WebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "NewWindowRequested"}, {"generation", std::to_string(generation_)}});
  new_window_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_NewWindowRequested(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "NewWindowRequested"}, {"generation", std::to_string(generation_)}});
  new_window_handler_.remove("NewWindowRequested", token);
  return S_OK;
}

HRESULT WebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "ProcessFailed"}, {"generation", std::to_string(generation_)}});
  failure_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_ProcessFailed(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "ProcessFailed"}, {"generation", std::to_string(generation_)}});
  failure_handler_.remove("ProcessFailed", token);
  return S_OK;
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  // Logged in full, with its size in bytes, so a test can read values out of the script text.
  const std::string text = utf8(script);
  log_event("add_script", {{"generation", std::to_string(generation_)},
                           {"bytes", std::to_string(text.size())},
                           {"text", text}});
  // The fault fires once: it is cleared here, and the exit is posted before this call's
  // completion, so the host hears of the exit first.
  if (faults().exit_while_adding_scripts) {
    faults().exit_while_adding_scripts = false;
    auto environment = environment_;
    post_task([environment] { environment->raise_browser_exit(); });
  }
  if (handler) {
    auto keep = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
    // The id is the text of a counter that advances once per call with a handler, so each script
    // gets a distinct id.
    const std::wstring id = std::to_wstring(next_script_++);
    post_task([keep, id] { keep->Invoke(S_OK, id.c_str()); });
  }
  return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("execute_script", {{"generation", std::to_string(generation_)}, {"text", utf8(script)}});
  if (handler) {
    auto keep = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler);
    // The result is copied when the call is made, so a later page_colours command does not change
    // a reply that is already posted.
    post_task([keep, result = script_result_] { keep->Invoke(S_OK, result.c_str()); });
  }
  return S_OK;
}

HRESULT WebView::Reload() {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  // Only logged: a reload raises no navigation events.
  log_event("reload", {{"generation", std::to_string(generation_)}});
  return S_OK;
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR message) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("post_message", {{"text", text_field(message)}});
  return S_OK;
}

HRESULT WebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "WebMessageReceived"}, {"generation", std::to_string(generation_)}});
  message_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_WebMessageReceived(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "WebMessageReceived"}, {"generation", std::to_string(generation_)}});
  message_handler_.remove("WebMessageReceived", token);
  return S_OK;
}

HRESULT WebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                          EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "WebResourceRequested"}, {"generation", std::to_string(generation_)}});
  resource_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT WebView::remove_WebResourceRequested(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "WebResourceRequested"}, {"generation", std::to_string(generation_)}});
  resource_handler_.remove("WebResourceRequested", token);
  return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_filter", {{"uri", text_field(uri)}, {"context", std::to_string(int(context))}});
  // Only the URI is kept for matching, and the context is just logged. A null URI is logged but
  // adds no filter.
  if (uri) filters_.emplace_back(uri);
  return S_OK;
}

HRESULT WebView::get_Profile(ICoreWebView2Profile** profile) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  *profile = profile_.get();
  profile_->AddRef();
  return S_OK;
}

HRESULT WebView::put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) {
  // Any level other than low is logged as normal.
  log_event("memory_target", {{"level", level == COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW ? "low" : "normal"}});
  return S_OK;
}

void WebView::raise_navigation(const std::wstring& uri, bool user_initiated, bool redirected) {
  // A redirect keeps the current navigation's id, so all hops of one navigation share it. Any
  // other navigation, or a redirect while navigation_id_ is still 0, takes a fresh id.
  if (!redirected || navigation_id_ == 0) navigation_id_ = next_navigation_id_++;
  auto args = make_com<NavigationArgs>(uri, user_initiated, redirected, navigation_id_);
  // The handler runs synchronously, so its cancel decision is known before the rest of this
  // method. With no handler or a closed lifetime, the navigation goes on uncancelled.
  if (navigation_handler_ && !lifetime_->closed()) navigation_handler_.get()->Invoke(this, args.get());
  log_event("navigation_starting", {{"uri", utf8(uri.c_str())},
                                    {"redirected", redirected ? "1" : "0"},
                                    {"handled", navigation_handler_ ? "1" : "0"},
                                    {"cancel", args->cancelled() ? "1" : "0"}});
  // As the runtime does: a scheme of another program never becomes the
  // document; the launch is asked for after NavigationStarting, by the
  // current document, and the navigation ends aborted.
  const bool external = !args->cancelled() && launches_program(uri);
  // The launch is requested from the current document's origin, read before source_ could change,
  // and carries the navigation's user flag.
  if (external) raise_external_launch(uri, origin_of(source_), user_initiated);
  // The source changes only for a navigation that will show a document; raise_message uses it as
  // the message's source.
  if (!args->cancelled() && !external) source_ = uri;
  auto self = ComPtr<WebView>::share(this);
  // The completion is decided later from the values captured now.
  post_task([self, uri, id = navigation_id_, cancelled = args->cancelled(), external] {
    self->complete_navigation(uri, id, cancelled, external);
  });
}

void WebView::raise_frame_navigation(const std::wstring& uri, FrameDownload download) {
  // Frame navigations take a fresh id and never touch source_ or navigation_id_.
  const UINT64 id = next_navigation_id_++;
  auto args = make_com<NavigationArgs>(uri, false, false, id);
  if (frame_navigation_handler_ && !lifetime_->closed()) frame_navigation_handler_.get()->Invoke(this, args.get());
  log_event("frame_navigation_starting", {{"uri", utf8(uri.c_str())},
                                          {"handled", flag(bool(frame_navigation_handler_))},
                                          {"cancel", flag(args->cancelled())}});
  // A cancelled frame navigation never becomes a download. For frame_download, the order is
  // starting handler, download, then a completion with no success, CONNECTION_ABORTED and HTTP 0.
  // For after_completion, the download follows the completion.
  const bool becomes_download = download != FrameDownload::none && !args->cancelled();
  if (becomes_download && download == FrameDownload::before_completion) raise_download(uri);
  // A navigation that turned into a download ends without a document.
  auto completion = make_com<CompletionArgs>(!becomes_download, becomes_download
                                                                    ? COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED
                                                                    : COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN,
                                             becomes_download ? 0 : 200, id);
  // Unlike a top-level navigation, the frame completion is delivered at once rather than posted.
  if (frame_completion_handler_ && !lifetime_->closed()) frame_completion_handler_.get()->Invoke(this, completion.get());
  if (becomes_download && download == FrameDownload::after_completion) raise_download(uri);
}

// Runs from the task posted by raise_navigation and turns the captured outcome and any armed
// faults into one completion.
void WebView::complete_navigation(const std::wstring& uri, UINT64 id, bool cancelled, bool external) {
  bool success = true;
  auto status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  int http_status = 200;
  Faults& armed = faults();
  // A stall swallows the completion entirely: no completion is logged and no handler is called.
  // Cancelled and external navigations neither stall nor use up any armed count.
  if (!cancelled && !external && armed.stalled_navigations > 0) {
    --armed.stalled_navigations;
    log_event("navigation_stalled", {{"uri", utf8(uri.c_str())}});
    return;
  }
  // The checks run in order. A cancelled navigation reports OPERATION_CANCELED even with failures
  // armed, and an armed failure is used before an armed answer.
  if (cancelled) {
    success = false;
    status = COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
    http_status = 0;
  } else if (external) {
    // Whether the launch was cancelled or not.
    success = false;
    status = COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED;
    http_status = 0;
  } else if (armed.failing_navigations > 0) {
    --armed.failing_navigations;
    success = false;
    status = armed.failure_status;
    http_status = 0;
  } else if (armed.answered_navigations > 0) {
    --armed.answered_navigations;
    // With "answer_navigations 1 404", the next navigation completes with HTTP 404, success false
    // and status UNKNOWN; a 302 would count as a success.
    http_status = armed.answer_status;
    // As the runtime does: an error page from the server is no success.
    success = http_status < 400;
  }
  auto args = make_com<CompletionArgs>(success, status, http_status, id);
  // Decided before logging, so the log records whether the handler was reached.
  const bool handled = completion_handler_ && !lifetime_->closed();
  log_event("navigation_completed", {{"uri", utf8(uri.c_str())},
                                     {"success", success ? "1" : "0"},
                                     {"status", std::to_string(int(status))},
                                     {"http_status", std::to_string(http_status)},
                                     {"handled", handled ? "1" : "0"}});
  if (handled) completion_handler_.get()->Invoke(this, args.get());
}

// The source is the address last set by raise_navigation for a navigation that showed a document.
void WebView::raise_message(const std::wstring& text) { raise_message_from(source_, text); }

void WebView::raise_message_from(const std::wstring& source, const std::wstring& text) {
  log_event("web_message", {{"source", utf8(source.c_str())}, {"text", utf8(text.c_str())}});
  auto args = make_com<MessageArgs>(source, text);
  if (message_handler_ && !lifetime_->closed()) message_handler_.get()->Invoke(this, args.get());
}

void WebView::raise_new_window(const std::wstring& uri, bool user_initiated) {
  auto args = make_com<NewWindowArgs>(uri, user_initiated);
  // The handler runs synchronously and may set Handled or supply a web view before the popup
  // decision below.
  if (new_window_handler_ && !lifetime_->closed()) new_window_handler_.get()->Invoke(this, args.get());
  // As the runtime does: a request neither handled nor given a web view of
  // the host's opens a popup window of the runtime's own.
  const bool popup = !args->handled() && !args->has_new_window();
  // The popup is only logged; no window is created.
  log_event("new_window_requested", {{"uri", utf8(uri.c_str())},
                                     {"user", user_initiated ? "1" : "0"},
                                     {"handled", args->handled() ? "1" : "0"},
                                     {"new_window", args->has_new_window() ? "1" : "0"},
                                     {"popup", popup ? "1" : "0"}});
}

void WebView::raise_resource_request(const std::wstring& uri) {
  bool filtered = false;
  // One matching filter is enough. With no filters, nothing is answered.
  for (const auto& filter : filters_) filtered = filtered || wildcard_match(filter.c_str(), uri.c_str());
  // A request that matches no filter, a missing handler or a closed lifetime each leave the
  // request logged as unanswered.
  if (!filtered || !resource_handler_ || lifetime_->closed()) {
    log_event("resource", {{"uri", utf8(uri.c_str())}, {"answered", "0"}});
    return;
  }
  auto args = make_com<ResourceArgs>(uri);
  resource_handler_.get()->Invoke(this, args.get());
  // A handler that never called put_Response leaves this null, which is also logged as unanswered.
  const Response* response = args->response();
  if (!response) {
    log_event("resource", {{"uri", utf8(uri.c_str())}, {"answered", "0"}});
    return;
  }
  log_event("resource", {{"uri", utf8(uri.c_str())},
                         {"answered", "1"},
                         {"status", std::to_string(response->status)},
                         {"reason", response->reason},
                         {"headers", response->headers},
                         {"body", response->body}});
}

void WebView::raise_process_failure(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  // Logged with the tick count, as navigate is, before the handler runs, so this entry comes ahead
  // of anything the host does in response.
  log_event("process_failed", {{"generation", std::to_string(generation_)},
                               {"kind", std::to_string(int(kind))},
                               {"ms", std::to_string(GetTickCount64())}});
  auto args = make_com<FailureArgs>(kind);
  if (failure_handler_ && !lifetime_->closed()) failure_handler_.get()->Invoke(this, args.get());
}

}  // namespace mirvo::webview2::double_runtime
