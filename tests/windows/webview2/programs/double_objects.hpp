// The runtime objects of the test double. Each method the host may call is
// implemented and logged; the rest keep the declarations' E_NOTIMPL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/win32/webview2/com/all.hpp"
#include "shell/win32/webview2/com_ptr.hpp"

namespace mirvo::webview2::double_runtime {

// Faults that the playback script arms for what the host does next.
struct Faults {
  // The next this many environment creations complete with E_FAIL.
  int failing_environments = 0;
  // Once the last of them has failed, WM_QUIT follows a second later.
  bool quit_after_failures = false;
  // The next web view's browser process exits while the host is still adding
  // its scripts, that is, inside the host's start-up.
  bool exit_while_adding_scripts = false;
  // Closing a controller no longer ends its browser process: no exit event
  // follows (a browser that hangs on its way out).
  bool keep_browser_after_close = false;
  // The exit that follows a closed controller comes this much later.
  unsigned browser_exit_delay_ms = 0;
  // The next this many navigations end without a document, for this reason.
  int failing_navigations = 0;
  COREWEBVIEW2_WEB_ERROR_STATUS failure_status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  // The next this many navigations never end (a page that hangs while loading).
  int stalled_navigations = 0;
  // The next this many navigations get this HTTP answer (a page of its own).
  int answered_navigations = 0;
  int answer_status = 200;
};
Faults& faults();

// Whether a controller has been closed, shared by the controller, its web view
// and the objects got from that. As the runtime does, every call after Close
// fails; the double also logs it ("call_after_close"), since the host has no
// business making one.
class Lifetime {
 public:
  void close() { closed_ = true; }
  bool closed() const { return closed_; }
  // Logs `method` and says so when the controller is closed.
  bool refuses(const char* method) const;

 private:
  bool closed_ = false;
};

inline constexpr HRESULT after_close_result = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

#define MIRVO_DOUBLE_REFUSE_AFTER_CLOSE() \
  if (lifetime_->refuses(__func__)) return after_close_result

// One handler of one event, with the token that add_* handed out. remove_*
// with any other token (never handed out, or already removed) is logged as
// "bad_remove".
template <class Handler>
class Registration {
 public:
  void add(Handler* handler, EventToken* token, std::int64_t& next) {
    handler_ = ComPtr<Handler>::share(handler);
    token_ = next++;
    if (token) token->value = token_;
  }
  void remove(const char* event, EventToken token);
  Handler* get() const { return handler_.get(); }
  explicit operator bool() const { return bool(handler_); }

 private:
  ComPtr<Handler> handler_;
  std::int64_t token_ = 0;
};

void log_bad_remove(const char* event, std::int64_t token);

template <class Handler>
void Registration<Handler>::remove(const char* event, EventToken token) {
  if (!handler_ || token.value != token_) {
    log_bad_remove(event, token.value);
    return;
  }
  handler_.reset();
}

class Environment final
    : public ComObject<ICoreWebView2Environment10, ICoreWebView2Environment, ICoreWebView2Environment2,
                       ICoreWebView2Environment3, ICoreWebView2Environment4, ICoreWebView2Environment5,
                       ICoreWebView2Environment6, ICoreWebView2Environment7, ICoreWebView2Environment8,
                       ICoreWebView2Environment9> {
 public:
  explicit Environment(int generation) : generation_(generation) {}
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) override;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parent, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                                     EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventToken token) override;

  // Every process of this environment's browser is gone. Raised once.
  void raise_browser_exit();
  // Its only controller was closed: the browser process ends soon after, as
  // the runtime's does.
  void controller_closed();

 private:
  int generation_;
  bool exited_ = false;
  std::int64_t next_token_ = 1;
  Registration<ICoreWebView2BrowserProcessExitedEventHandler> exit_handler_;
};

class ControllerOptions final : public ComObject<ICoreWebView2ControllerOptions> {
 public:
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* name) override;
  HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL enabled) override;

  std::optional<std::wstring> profile_name;
  std::optional<BOOL> in_private;
};

// What the web view's own response object carries, read back by the playback.
class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  std::string body;
  int status = 0;
  std::string reason;
  std::string headers;
};

class Settings final
    : public ComObject<ICoreWebView2Settings9, ICoreWebView2Settings, ICoreWebView2Settings2, ICoreWebView2Settings3,
                       ICoreWebView2Settings4, ICoreWebView2Settings5, ICoreWebView2Settings6,
                       ICoreWebView2Settings7, ICoreWebView2Settings8> {
 public:
  explicit Settings(std::shared_ptr<Lifetime> lifetime) : lifetime_(std::move(lifetime)) {}
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL value) override;

 private:
  std::shared_ptr<Lifetime> lifetime_;
};

class Profile final : public ComObject<ICoreWebView2Profile> {
 public:
  explicit Profile(std::shared_ptr<Lifetime> lifetime) : lifetime_(std::move(lifetime)) {}
  HRESULT STDMETHODCALLTYPE get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* scheme) override;
  HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME scheme) override;

 private:
  std::shared_ptr<Lifetime> lifetime_;
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME scheme_ = COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO;
};

class WebView;

class Controller final
    : public ComObject<ICoreWebView2Controller4, ICoreWebView2Controller, ICoreWebView2Controller2,
                       ICoreWebView2Controller3> {
 public:
  Controller(int generation, ComPtr<Environment> environment);
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override;
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                      EventToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) override;
  ~Controller() override;

  // Offers a key press to the host, as the runtime does before the page
  // sees it: the thread's keyboard state holds the modifiers meanwhile.
  // Logged as "accelerator_key" with whether the host handled it.
  void raise_key(UINT virtual_key, bool control, bool shift, bool alt);

 private:
  std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
  int generation_;
  std::int64_t next_token_ = 1;
  Registration<ICoreWebView2AcceleratorKeyPressedEventHandler> key_handler_;
  BOOL visible_ = FALSE;
  RECT bounds_{};
  BOOL allow_drop_ = TRUE;
  COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
  ComPtr<ICoreWebView2> web_view_;
};

}  // namespace mirvo::webview2::double_runtime
