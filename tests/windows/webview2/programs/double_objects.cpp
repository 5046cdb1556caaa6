/*
 * Implements the double's environment, controller options, settings, profile and controller, each
 * host call logging an event. Environment::CreateCoreWebView2ControllerWithOptions builds a
 * Controller and completes through a posted task; the controller builds its WebView and shares one
 * Lifetime with it, so that after Controller::Close the calls guarded by
 * MIRVO_DOUBLE_REFUSE_AFTER_CLOSE fail and are logged. Close then tells the environment, which
 * raises its browser-exit event later unless an armed fault in the shared Faults says otherwise.
 */
#include "double_objects.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdio>
#include <string>
#include <utility>

#include "double_log.hpp"
#include "double_tasks.hpp"
#include "double_web_view.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2::double_runtime {

namespace {

// Rewinds to the start before reading, then appends 4096-byte chunks until Read fails or returns
// no bytes; a null stream gives an empty body.
std::string read_stream(IStream* stream) {
  std::string bytes;
  if (!stream) return bytes;
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  char buffer[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) bytes.append(buffer, got);
  return bytes;
}

}  // namespace

Faults& faults() {
  // A function-local static, so every caller in the process arms and reads the same faults.
  static Faults state;
  return state;
}

bool Lifetime::refuses(const char* method) const {
  // Nothing is logged while the controller is still open.
  if (!closed_) return false;
  log_event("call_after_close", {{"method", method}});
  return true;
}

void log_bad_remove(const char* event, std::int64_t token) {
  log_event("bad_remove", {{"event", event}, {"token", std::to_string(token)}});
}

// The environment has no Lifetime, so its handler calls are never refused, even after its
// controller is closed.
HRESULT Environment::add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                              EventToken* token) {
  log_event("add_handler", {{"event", "BrowserProcessExited"}, {"generation", std::to_string(generation_)}});
  exit_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT Environment::remove_BrowserProcessExited(EventToken token) {
  log_event("remove_handler", {{"event", "BrowserProcessExited"}, {"generation", std::to_string(generation_)}});
  exit_handler_.remove("BrowserProcessExited", token);
  return S_OK;
}

namespace {

// A mutex that the host's program is to keep until its browser has gone is
// named by MIRVO_WEBVIEW2_DOUBLE_WATCH_MUTEX; each exit logs whether it still
// exists.
std::optional<std::string> watched_mutex_state() {
  wchar_t name[256];
  const DWORD length = GetEnvironmentVariableW(L"MIRVO_WEBVIEW2_DOUBLE_WATCH_MUTEX", name, 256);
  if (length == 0 || length >= 256) return std::nullopt;
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name);
  if (!mutex) return "0";
  CloseHandle(mutex);
  return "1";
}

// A window of the host's program (its launch listener, say) named by
// MIRVO_WEBVIEW2_DOUBLE_WATCH_WINDOW, as a class name: a controller's close
// logs whether such a window still exists.
std::optional<std::string> watched_window_state() {
  wchar_t name[256];
  const DWORD length = GetEnvironmentVariableW(L"MIRVO_WEBVIEW2_DOUBLE_WATCH_WINDOW", name, 256);
  if (length == 0 || length >= 256) return std::nullopt;
  return FindWindowW(name, nullptr) ? "1" : "0";
}

}  // namespace

void Environment::raise_browser_exit() {
  // The exited_ flag makes a second call, from a later close or a posted task, do nothing.
  if (exited_) return;
  exited_ = true;
  const std::string generation = std::to_string(generation_);
  const char* handled = exit_handler_ ? "1" : "0";
  // The mutex_present field appears only when MIRVO_WEBVIEW2_DOUBLE_WATCH_MUTEX is set.
  if (auto mutex = watched_mutex_state())
    log_event("browser_process_exited", {{"generation", generation}, {"handled", handled}, {"mutex_present", mutex}});
  else
    log_event("browser_process_exited", {{"generation", generation}, {"handled", handled}});
  // The arguments (how the process ended) are not declared here; the host does not read them.
  if (auto handler = ComPtr<ICoreWebView2BrowserProcessExitedEventHandler>::share(exit_handler_.get()))
    handler->Invoke(this, nullptr);
}

void Environment::controller_closed() {
  // With keep_browser_after_close armed, no exit is ever scheduled, and none is scheduled again
  // once the browser has exited.
  if (exited_ || faults().keep_browser_after_close) return;
  // The task holds its own reference, so the environment outlives the host's release until the
  // exit is raised.
  auto self = ComPtr<Environment>::share(this);
  // For example, browser_exit_delay_ms = 500 makes browser_process_exited follow the close by
  // about half a second; 0 posts it as the next task.
  if (const unsigned delay = faults().browser_exit_delay_ms)
    post_delayed_task(delay, [self] { self->raise_browser_exit(); });
  else
    post_task([self] { self->raise_browser_exit(); });
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
  if (!response) return E_POINTER;
  auto made = make_com<Response>();
  // Each field is copied now, so the host may release the stream afterwards; a null reason or
  // headers is stored as an empty string.
  made->body = read_stream(content);
  made->status = status;
  made->reason = utf8(reason);
  made->headers = utf8(headers);
  *response = made.get();
  // The out-parameter gets its own reference, released when the local goes out of scope.
  made->AddRef();
  return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version) {
  if (!version) return E_POINTER;
  *version = co_string_copy(L"145.0.3800.47");
  return S_OK;
}

HRESULT Environment::CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) {
  if (!options) return E_POINTER;
  *options = new ControllerOptions();
  return S_OK;
}

HRESULT Environment::CreateCoreWebView2ControllerWithOptions(
    HWND parent, ICoreWebView2ControllerOptions* options,
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  // A null options pointer is refused, so the cast below never sees null.
  if (!handler || !options) return E_POINTER;
  // Only options this runtime made can be passed back to it.
  auto* own = static_cast<ControllerOptions*>(options);
  wchar_t window_class[128] = {};
  // With no parent the class stays an empty string.
  if (parent) GetClassNameW(parent, window_class, 128);
  log_event("create_controller",
            {{"generation", std::to_string(generation_)},
             {"parent_is_window", IsWindow(parent) ? "1" : "0"},
             {"parent_class", utf8(window_class)},
             {"profile_name", own->profile_name ? std::optional(utf8(own->profile_name->c_str())) : std::nullopt},
             {"in_private", own->in_private ? std::optional(flag(*own->in_private)) : std::nullopt}});
  // The controller holds the environment, which it reaches through its web view on Close.
  auto controller = make_com<Controller>(generation_, ComPtr<Environment>::share(this));
  auto keep_handler = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
  // Completion comes from a posted task, never within this call.
  post_task([controller, keep_handler] { keep_handler->Invoke(S_OK, controller.get()); });
  return S_OK;
}

HRESULT ControllerOptions::get_ProfileName(LPWSTR* name) {
  if (!name) return E_POINTER;
  *name = profile_name ? co_string_copy(*profile_name) : nullptr;
  return S_OK;
}

HRESULT ControllerOptions::put_ProfileName(LPCWSTR name) {
  // A null name is stored as an empty string, which still counts as set when logged.
  profile_name = name ? name : L"";
  return S_OK;
}

HRESULT ControllerOptions::get_IsInPrivateModeEnabled(BOOL* enabled) {
  if (!enabled) return E_POINTER;
  *enabled = in_private.value_or(FALSE);
  return S_OK;
}

HRESULT ControllerOptions::put_IsInPrivateModeEnabled(BOOL enabled) {
  in_private = enabled;
  return S_OK;
}

// Each generated setter logs the value under its own key but stores nothing.
#define MIRVO_DOUBLE_SETTING(method, name)        \
  HRESULT Settings::method(BOOL value) {          \
    MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();            \
    log_event("setting", {{name, flag(value)}}); \
    return S_OK;                                  \
  }
MIRVO_DOUBLE_SETTING(put_IsScriptEnabled, "scripts")
MIRVO_DOUBLE_SETTING(put_IsWebMessageEnabled, "web_messages")
MIRVO_DOUBLE_SETTING(put_IsStatusBarEnabled, "status_bar")
MIRVO_DOUBLE_SETTING(put_AreDevToolsEnabled, "developer_tools")
MIRVO_DOUBLE_SETTING(put_AreDefaultContextMenusEnabled, "default_context_menus")
MIRVO_DOUBLE_SETTING(put_IsZoomControlEnabled, "zoom_control")
MIRVO_DOUBLE_SETTING(put_IsGeneralAutofillEnabled, "general_autofill")
MIRVO_DOUBLE_SETTING(put_IsPinchZoomEnabled, "pinch_zoom")
MIRVO_DOUBLE_SETTING(put_IsSwipeNavigationEnabled, "swipe_navigation")
MIRVO_DOUBLE_SETTING(put_IsNonClientRegionSupportEnabled, "non_client_region_support")
#undef MIRVO_DOUBLE_SETTING

HRESULT Profile::get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* scheme) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  if (!scheme) return E_POINTER;
  *scheme = scheme_;
  return S_OK;
}

HRESULT Profile::put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME scheme) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  scheme_ = scheme;
  log_event("preferred_color_scheme", {{"value", std::to_string(int(scheme))}});
  return S_OK;
}

namespace {

// Arguments for one offered key: always a key-down, and put_Handled is read back for the log.
class AcceleratorKeyArgs final : public ComObject<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  explicit AcceleratorKeyArgs(UINT virtual_key) : virtual_key_(virtual_key) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
    return *kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtual_key) override { return *virtual_key = virtual_key_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return handled_ = handled, S_OK; }
  BOOL handled() const { return handled_; }

 private:
  UINT virtual_key_;
  BOOL handled_ = FALSE;
};

}  // namespace

// The web view gets the controller's Lifetime, so closing the controller also makes the web view
// refuse calls.
Controller::Controller(int generation, ComPtr<Environment> environment) : generation_(generation) {
  auto web_view = make_com<WebView>(generation, std::move(environment), lifetime_);
  // The callback holds the controller without a reference; the destructor clears it.
  web_view->key_pressed = [this](UINT virtual_key, bool control, bool shift, bool alt) {
    raise_key(virtual_key, control, shift, alt);
  };
  // The member takes its own reference before the local one is released at the end of the
  // constructor.
  web_view_ = ComPtr<ICoreWebView2>::share(web_view.get());
}

Controller::~Controller() {
  // The web view may outlive its controller in the host's hands.
  if (web_view_) static_cast<WebView*>(web_view_.get())->key_pressed = nullptr;
}

HRESULT Controller::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                              EventToken* token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("add_handler", {{"event", "AcceleratorKeyPressed"}, {"generation", std::to_string(generation_)}});
  key_handler_.add(handler, token, next_token_);
  return S_OK;
}

HRESULT Controller::remove_AcceleratorKeyPressed(EventToken token) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("remove_handler", {{"event", "AcceleratorKeyPressed"}, {"generation", std::to_string(generation_)}});
  key_handler_.remove("AcceleratorKeyPressed", token);
  return S_OK;
}

void Controller::raise_key(UINT virtual_key, bool control, bool shift, bool alt) {
  auto args = make_com<AcceleratorKeyArgs>(virtual_key);
  // Shared before the call so the handler survives removing itself inside Invoke.
  auto handler = ComPtr<ICoreWebView2AcceleratorKeyPressedEventHandler>::share(key_handler_.get());
  if (handler && !lifetime_->closed()) {
    BYTE saved[256] = {};
    GetKeyboardState(saved);
    BYTE pressed[256];
    std::copy(std::begin(saved), std::end(saved), std::begin(pressed));
    // Both the generic and the left key codes are set to 0x80 when held and cleared otherwise, so
    // a modifier really held on the keyboard but not passed in reads as up.
    for (auto [held, keys] :
         {std::pair{control, std::array{VK_CONTROL, VK_LCONTROL}}, std::pair{shift, std::array{VK_SHIFT, VK_LSHIFT}},
          std::pair{alt, std::array{VK_MENU, VK_LMENU}}})
      for (int key : keys) pressed[key] = held ? 0x80 : 0;
    SetKeyboardState(pressed);
    handler->Invoke(this, args.get());
    // The saved state is put back right after the handler returns, so the faked modifiers never
    // outlast the call.
    SetKeyboardState(saved);
  }
  // Logged even without a handler or after close; with control and shift, for example, modifiers
  // is "ctrlshift", and with none it is empty.
  log_event("accelerator_key",
            {{"key", std::to_string(virtual_key)},
             {"modifiers", std::string(control ? "ctrl" : "") + (shift ? "shift" : "") + (alt ? "alt" : "")},
             {"handled", flag(args->handled())}});
}

HRESULT Controller::get_IsVisible(BOOL* visible) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  if (!visible) return E_POINTER;
  *visible = visible_;
  return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL visible) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  visible_ = visible;
  log_event("controller_visible", {{"value", flag(visible)}});
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  if (!bounds) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  bounds_ = bounds;
  log_event("controller_bounds", {{"left", std::to_string(bounds.left)},
                                  {"top", std::to_string(bounds.top)},
                                  {"right", std::to_string(bounds.right)},
                                  {"bottom", std::to_string(bounds.bottom)}});
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  log_event("controller_focus", {{"reason", std::to_string(int(reason))}});
  return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  return S_OK;
}

HRESULT Controller::Close() {
  // A second Close is refused and logged as call_after_close.
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  if (auto window = watched_window_state())
    log_event("controller_close", {{"window_present", window}});
  else
    log_event("controller_close");
  // The lifetime is closed before the environment is told, so anything the host calls from here on
  // is refused; the environment is reached through web_view_, which is why the reset comes last.
  lifetime_->close();
  if (web_view_) static_cast<WebView*>(web_view_.get())->environment().controller_closed();
  web_view_.reset();
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** web_view) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  if (!web_view) return E_POINTER;
  *web_view = web_view_.get();
  if (web_view_) web_view_->AddRef();
  // After the web view has been dropped the out-parameter is null and the call fails.
  return web_view_ ? S_OK : E_FAIL;
}

HRESULT Controller::get_AllowExternalDrop(BOOL* allow) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  if (!allow) return E_POINTER;
  *allow = allow_drop_;
  return S_OK;
}

HRESULT Controller::put_AllowExternalDrop(BOOL allow) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  allow_drop_ = allow;
  log_event("controller_allow_external_drop", {{"value", flag(allow)}});
  return S_OK;
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  if (!value) return E_POINTER;
  *value = background_;
  return S_OK;
}

// The runtime takes opaque and fully transparent colours only.
HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) {
  MIRVO_DOUBLE_REFUSE_AFTER_CLOSE();
  // A half-transparent colour, alpha 128 say, is refused and neither stored nor logged.
  if (value.A != 0 && value.A != 255) return E_INVALIDARG;
  background_ = value;
  char argb[9];
  // Eight hex digits and the terminator fill the buffer; opaque white logs as "ffffffff".
  std::snprintf(argb, sizeof argb, "%02x%02x%02x%02x", value.A, value.R, value.G, value.B);
  log_event("controller_background", {{"argb", argb}});
  return S_OK;
}

}  // namespace mirvo::webview2::double_runtime
