// The WebView2 host of the main window: creates the environment and the
// controller, applies the settings, wires the page events, and starts over
// when the browser process goes away. Creation is driven by the runtime's
// completion handlers from the program's own message loop: no nested loop
// runs while the runtime starts, so a message handled meanwhile (a launch, an
// exit request) sees the program as it is, never half way inside a step.
#include "shell/win32/web_view_host.hpp"

#include <memory>

#include "shell/json_value.hpp"
#include "shell/page_colours_script.hpp"
#include "shell/restart_limit.hpp"
#include "shell/win32/monotonic_clock.hpp"
#include "shell/win32/standard_error.hpp"
#include "shell/win32/webview2/accelerator_keys.hpp"
#include "shell/win32/webview2/bridge_messages.hpp"
#include "shell/win32/webview2/com/all.hpp"
#include "shell/win32/webview2/com_ptr.hpp"
#include "shell/win32/webview2/deferred_call.hpp"
#include "shell/win32/webview2/environment_options.hpp"
#include "shell/win32/webview2/event_registration.hpp"
#include "shell/win32/webview2/load_outcomes.hpp"
#include "shell/win32/webview2/loader.hpp"
#include "shell/win32/webview2/local_origin_requests.hpp"
#include "shell/win32/webview2/message_pump.hpp"
#include "shell/win32/webview2/navigation_decisions.hpp"
#include "shell/win32/webview2/new_window_answers.hpp"
#include "shell/win32/webview2/page_attention.hpp"
#include "shell/win32/webview2/page_boundary.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::win32 {
namespace {

using namespace mirvo::webview2;

// A step that succeeded but handed back no object is reported as such, not
// as a failure with a success code.
std::string describe(const char* step, HRESULT result) {
  if (SUCCEEDED(result)) return std::string("WebView2: ") + step + " returned no object";
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string("WebView2: ") + step + " failed (" + code + ")";
}

// How often a restart after a browser-process exit is tried before the host
// gives up; each try waits for the next turn of the message loop.
constexpr int restart_attempts = 3;

// How long closing waits for the browser process to be gone. The data folder
// stays in its use until then, and the single-instance objects are released
// only after the host, so a new launch does not share the folder with it.
constexpr DWORD browser_exit_wait_ms = 2'000;

enum class ExitWait { none, bounded };

COREWEBVIEW2_PREFERRED_COLOR_SCHEME color_scheme(bool dark) {
  return dark ? COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK : COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT;
}

class WebView2Host final : public WebViewHost {
 public:
  explicit WebView2Host(WebViewHostOptions options) : options_(std::move(options)), dark_(options_.dark_theme) {
    // The service's download clicks are reported by a script of the host's own.
    options_.initialization_scripts.emplace_back(download_link_script());
    if (!options_.user_input) options_.user_input = session_user_input();
    environment_options_ = make_environment_options({
        .browser_arguments = to_utf16(options_.environment.browser_arguments),
        .language = user_interface_language(),
        .target_version = to_utf16(options_.environment.target_version),
    });
  }

  ~WebView2Host() override {
    cancel_pending_restart();
    tear_down(ExitWait::bounded);
  }

  // Environment, controller, settings, events, scripts, then the first
  // navigation, each step started from the completion handler of the one
  // before. `started` hears how the first start ended; a start that fails at
  // once is returned instead.
  shell::Result<> start_first(StartReport started) {
    first_start_report_ = std::move(started);
    auto begun = start();
    if (!begun) first_start_report_ = nullptr;
    return begun;
  }

  void resize(const RECT& client) override {
    if (controller_) controller_->put_Bounds(client);
  }

  void parent_moved() override {
    if (controller_) controller_->NotifyParentWindowPositionChanged();
  }

  void set_visible(bool visible) override {
    if (visible == visible_) return;
    visible_ = visible;
    if (controller_) controller_->put_IsVisible(visible ? TRUE : FALSE);
    apply_memory_target();
  }

  void focus() override {
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

  void set_dark_theme(bool dark) override {
    dark_ = dark;
    apply_color_scheme();
  }

  void set_background(shell::Rgb colour) override {
    options_.background = colour;
    apply_background();
  }

  shell::Result<> navigate(const std::string& url) override {
    if (!web_view_) return std::unexpected(shell::Error{"WebView2: no web view to navigate"});
    const auto wide = to_utf16(url);
    if (HRESULT result = web_view_->Navigate(wide.c_str()); FAILED(result))
      return std::unexpected(shell::Error{describe("Navigate", result)});
    return {};
  }

 private:
  // Each start has its own number; a handler of an earlier one (torn down
  // meanwhile) finds another number, or the host gone, and does nothing.
  static bool current(const std::weak_ptr<const int>& alive, int attempt, const WebView2Host* host) {
    return !alive.expired() && attempt == host->attempt_;
  }

  shell::Result<> start() {
    ++attempt_;
    starting_ = true;
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this, alive = std::weak_ptr<const int>(lifetime_), attempt = attempt_](HRESULT result,
                                                                                 ICoreWebView2Environment* created) {
          if (!current(alive, attempt, this)) return S_OK;
          if (FAILED(result) || !created) {
            finish_start(std::unexpected(shell::Error{describe("creating the environment", result)}));
          } else {
            environment_ = ComPtr<ICoreWebView2Environment>::share(created);
            create_controller();
          }
          return S_OK;
        });
    if (HRESULT result = webview2::create_environment(options_.data_folder, environment_options_.get(), handler.get());
        FAILED(result)) {
      starting_ = false;
      return std::unexpected(shell::Error{describe("creating the environment", result)});
    }
    return {};
  }

  void create_controller() {
    auto environment = environment_.query<ICoreWebView2Environment10>();
    if (!environment)
      return finish_start(std::unexpected(shell::Error{describe("ICoreWebView2Environment10", E_NOINTERFACE)}));
    ComPtr<ICoreWebView2ControllerOptions> controller_options;
    HRESULT result = environment->CreateCoreWebView2ControllerOptions(controller_options.put());
    if (FAILED(result) || !controller_options)
      return finish_start(std::unexpected(shell::Error{describe("creating the controller options", result)}));
    // The default profile of the data folder, kept on disk.
    controller_options->put_IsInPrivateModeEnabled(FALSE);

    auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this, alive = std::weak_ptr<const int>(lifetime_), attempt = attempt_](HRESULT result,
                                                                                 ICoreWebView2Controller* created) {
          if (!current(alive, attempt, this)) return S_OK;
          if (FAILED(result) || !created)
            finish_start(std::unexpected(shell::Error{describe("creating the controller", result)}));
          else
            set_up_controller(ComPtr<ICoreWebView2Controller>::share(created));
          return S_OK;
        });
    result = environment->CreateCoreWebView2ControllerWithOptions(options_.window, controller_options.get(),
                                                                  handler.get());
    if (FAILED(result)) finish_start(std::unexpected(shell::Error{describe("creating the controller", result)}));
  }

  void set_up_controller(ComPtr<ICoreWebView2Controller> controller) {
    controller_ = std::move(controller);
    HRESULT result = controller_->get_CoreWebView2(web_view_.put());
    if (FAILED(result) || !web_view_)
      return finish_start(std::unexpected(shell::Error{describe("get_CoreWebView2", result)}));

    RECT client{};
    GetClientRect(options_.window, &client);
    controller_->put_Bounds(client);
    // Files dropped on the window must not reach the page.
    if (auto controller4 = controller_.query<ICoreWebView2Controller4>()) controller4->put_AllowExternalDrop(FALSE);
    // Before the first navigation: the chat's colour, never the runtime's white.
    apply_background();
    apply_settings();
    if (auto wired = wire_events(); !wired) return finish_start(std::move(wired));
    add_script(0);
  }

  // Registered one after the other before the first navigation, each waited
  // for, so that the first document already gets every script.
  void add_script(std::size_t index) {
    if (index == options_.initialization_scripts.size()) return navigate_first();
    auto handler = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [this, alive = std::weak_ptr<const int>(lifetime_), attempt = attempt_, index](HRESULT result, LPCWSTR) {
          if (!current(alive, attempt, this)) return S_OK;
          if (FAILED(result))
            finish_start(std::unexpected(shell::Error{describe("AddScriptToExecuteOnDocumentCreated", result)}));
          else
            add_script(index + 1);
          return S_OK;
        });
    const auto text = to_utf16(options_.initialization_scripts[index]);
    if (HRESULT result = web_view_->AddScriptToExecuteOnDocumentCreated(text.c_str(), handler.get()); FAILED(result))
      finish_start(std::unexpected(shell::Error{describe("AddScriptToExecuteOnDocumentCreated", result)}));
  }

  // After each load: what the document paints behind its content. The script
  // runs in the page's own world, which is the service's or the rule has
  // refused it; the program takes a plain colour and nothing else.
  void read_page_colours(std::string document) {
    if (!web_view_ || !options_.page_colours_handler) return;
    auto handler = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
        [this, alive = std::weak_ptr<const int>(lifetime_), attempt = attempt_, document = std::move(document)](
            HRESULT error, LPCWSTR result) {
          if (!current(alive, attempt, this) || FAILED(error) || !result) return S_OK;
          const auto value = shell::json::parse(to_utf8(result));
          if (!value || !value->is_array()) return S_OK;
          shell::PageColours colours{.document = document};
          for (const auto& item : value->elements())
            if (item.is_string()) colours.backgrounds.push_back(item.string());
          options_.page_colours_handler(colours);
          return S_OK;
        });
    const auto script = to_utf16(shell::page_colours_script);
    web_view_->ExecuteScript(script.c_str(), handler.get());
  }

  void apply_background() {
    if (!controller_ || !options_.background) return;
    // A runtime without the interface keeps its white; the window's own
    // brush still shows until the web view first draws.
    if (auto controller2 = controller_.query<ICoreWebView2Controller2>())
      controller2->put_DefaultBackgroundColor(
          {.A = 255, .R = options_.background->red, .G = options_.background->green, .B = options_.background->blue});
  }

  void navigate_first() {
    controller_->put_IsVisible(visible_ ? TRUE : FALSE);
    if (!visible_) apply_memory_target();
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    const auto url = to_utf16(options_.url);
    if (HRESULT result = web_view_->Navigate(url.c_str()); FAILED(result))
      return finish_start(std::unexpected(shell::Error{describe("Navigate", result)}));
    finish_start({});
  }

  // The end of a start: the first one is reported to the window, a later one
  // belongs to a restart. A browser-process exit heard while starting is
  // acted on now.
  void finish_start(shell::Result<> outcome) {
    starting_ = false;
    if (first_start_report_) {
      auto report = std::move(first_start_report_);
      first_start_report_ = nullptr;
      report(std::move(outcome));
    } else {
      restart_finished(std::move(outcome));
    }
    if (restart_deferred_) {
      restart_deferred_ = false;
      schedule_restart();
    }
  }

  // Hidden in the tray, the runtime may trim the page's memory; the page
  // keeps running (it must still receive messages), it is not suspended.
  // Runtimes older than the interface skip this.
  void apply_memory_target() {
    if (!web_view_) return;
    if (auto v19 = web_view_.query<ICoreWebView2_19>())
      v19->put_MemoryUsageTargetLevel(visible_ ? COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL
                                               : COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW);
  }

  // Each setting sits on the interface version that introduced it; an older
  // runtime without that version keeps its default.
  void apply_settings() {
    const auto& wanted = options_.environment.settings;
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(web_view_->get_Settings(settings.put())) || !settings) return;
    settings->put_IsStatusBarEnabled(wanted.status_bar);
    settings->put_AreDevToolsEnabled(wanted.developer_tools);
    settings->put_AreDefaultContextMenusEnabled(wanted.default_context_menus);
    settings->put_IsZoomControlEnabled(wanted.zoom_control);
    settings->put_IsScriptEnabled(wanted.scripts);
    // The page bridge travels over web messages.
    settings->put_IsWebMessageEnabled(TRUE);
    if (auto v4 = settings.query<ICoreWebView2Settings4>()) v4->put_IsGeneralAutofillEnabled(wanted.general_autofill);
    if (auto v5 = settings.query<ICoreWebView2Settings5>()) v5->put_IsPinchZoomEnabled(wanted.pinch_zoom);
    if (auto v6 = settings.query<ICoreWebView2Settings6>()) v6->put_IsSwipeNavigationEnabled(wanted.swipe_navigation);
    if (auto v9 = settings.query<ICoreWebView2Settings9>())
      v9->put_IsNonClientRegionSupportEnabled(wanted.non_client_region_support);
    apply_color_scheme();
  }

  void apply_color_scheme() {
    if (!web_view_) return;
    auto v13 = web_view_.query<ICoreWebView2_13>();
    if (!v13) return;
    ComPtr<ICoreWebView2Profile> profile;
    if (SUCCEEDED(v13->get_Profile(profile.put())) && profile) profile->put_PreferredColorScheme(color_scheme(dark_));
  }

  // Adds `handler` to `source` and keeps the registration in `slot`.
  template <class Source, class Handler>
  static shell::Result<> subscribe(EventRegistration<Source>& slot, const char* step, const ComPtr<Source>& source,
                                   HRESULT (STDMETHODCALLTYPE Source::*add)(Handler*, EventToken*),
                                   typename EventRegistration<Source>::Remove remove,
                                   const ComPtr<Handler>& handler) {
    auto registration = add_event_handler(source, add, remove, handler);
    if (!registration) return std::unexpected(shell::Error{describe(step, registration.error())});
    slot = std::move(*registration);
    return {};
  }

  shell::Result<> wire_events() {
    auto wired = subscribe(navigation_, "add_NavigationStarting", web_view_, &ICoreWebView2::add_NavigationStarting,
                           &ICoreWebView2::remove_NavigationStarting,
                           make_handler<ICoreWebView2NavigationStartingEventHandler>(
                               [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                 if (!args) return S_OK;
                                 decide_navigation(options_.navigation_handler, *options_.user_input,
                                                   user_started_navigation_, *args);
                                 load_outcomes_.started(*args);
                                 return S_OK;
                               }));
    if (!wired) return wired;

    wired = subscribe(navigation_end_, "add_NavigationCompleted", web_view_, &ICoreWebView2::add_NavigationCompleted,
                      &ICoreWebView2::remove_NavigationCompleted,
                      make_handler<ICoreWebView2NavigationCompletedEventHandler>(
                          [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                            if (!args) return S_OK;
                            auto event = load_outcomes_.completed(*args, current_address());
                            if (!event) return S_OK;
                            report(*event);
                            if (event->kind == shell::PageEventKind::loaded) read_page_colours(event->address);
                            return S_OK;
                          }));
    if (!wired) return wired;

    // Middle clicks, window.open() and target="_blank" links in frames (where
    // the link-click script does not run) all arrive here.
    wired = subscribe(new_window_, "add_NewWindowRequested", web_view_, &ICoreWebView2::add_NewWindowRequested,
                      &ICoreWebView2::remove_NewWindowRequested,
                      make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
                          [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                            if (args) answer_new_window(options_.navigation_handler, *options_.user_input, *args);
                            return S_OK;
                          }));
    if (!wired) return wired;

    wired = subscribe(message_, "add_WebMessageReceived", web_view_, &ICoreWebView2::add_WebMessageReceived,
                      &ICoreWebView2::remove_WebMessageReceived,
                      make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
                          [this](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
                            if (!sender || !args) return S_OK;
                            answer_bridge_message(options_, *sender, *args);
                            boundary_.on_web_message(*args);
                            return S_OK;
                          }));
    if (!wired) return wired;

    HRESULT result =
        web_view_->AddWebResourceRequestedFilter(local_origin_filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (FAILED(result)) return std::unexpected(shell::Error{describe("serving the local origin", result)});
    wired = subscribe(resource_, "serving the local origin", web_view_, &ICoreWebView2::add_WebResourceRequested,
                      &ICoreWebView2::remove_WebResourceRequested,
                      make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
                          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                            if (args && environment_) answer_local_request(options_.assets, *environment_.get(), *args);
                            return S_OK;
                          }));
    if (!wired) return wired;

    wired = subscribe(failure_, "add_ProcessFailed", web_view_, &ICoreWebView2::add_ProcessFailed,
                      &ICoreWebView2::remove_ProcessFailed,
                      make_handler<ICoreWebView2ProcessFailedEventHandler>(
                          [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                            if (args && SUCCEEDED(args->get_ProcessFailedKind(&kind))) on_process_failed(kind);
                            return S_OK;
                          }));
    if (!wired) return wired;

    wired = subscribe(accelerator_keys_, "add_AcceleratorKeyPressed", controller_,
                      &ICoreWebView2Controller::add_AcceleratorKeyPressed,
                      &ICoreWebView2Controller::remove_AcceleratorKeyPressed,
                      make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
                          [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
                            if (args) answer_accelerator_key(options_.key_handler, *args);
                            return S_OK;
                          }));
    if (!wired) return wired;

    if (auto attention = attention_.wire(web_view_); !attention) return attention;
    if (auto boundary = boundary_.wire(web_view_); !boundary) return boundary;

    // Raised once every process of the old browser is gone and the data
    // folder is free again, which is when a new environment may use it.
    auto environment5 = environment_.query<ICoreWebView2Environment5>();
    if (!environment5) return std::unexpected(shell::Error{describe("ICoreWebView2Environment5", E_NOINTERFACE)});
    return subscribe(browser_exit_, "add_BrowserProcessExited", environment5,
                     &ICoreWebView2Environment5::add_BrowserProcessExited,
                     &ICoreWebView2Environment5::remove_BrowserProcessExited,
                     make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
                         [this](ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs*) {
                           browser_exited_ = true;
                           if (!closing_) schedule_restart();
                           return S_OK;
                         }));
  }

  // A renderer that died or hangs is the program's to recover (it limits how
  // often). The browser process's own exit is left to BrowserProcessExited.
  void on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    switch (kind) {
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
        report({.kind = shell::PageEventKind::content_gone, .address = current_address()});
        break;
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        report({.kind = shell::PageEventKind::unresponsive, .address = current_address()});
        break;
      default:
        break;
    }
  }

  void report(const shell::PageEvent& event) {
    if (options_.page_event_handler) options_.page_event_handler(event);
  }

  std::string current_address() const {
    LPWSTR raw = nullptr;
    if (!web_view_ || FAILED(web_view_->get_Source(&raw))) return {};
    return to_utf8(take_co_string(raw));
  }

  // The objects of the dead browser process are released outside its event
  // handler, on a later turn of the UI thread's loop.
  void schedule_restart() { restart_call_.schedule(); }
  void cancel_pending_restart() { restart_call_.cancel(); }

  void on_restart_due() {
    // While a start is under way its objects are still being set up: the
    // restart comes again when that start has ended.
    if (starting_) {
      restart_deferred_ = true;
      return;
    }
    restart();
  }

  // The sign-in lives in the data folder, so a new browser process in the
  // same folder brings the user back where they were.
  void restart() {
    tear_down();
    // A try after a failed one belongs to the same restart.
    if (failed_restarts_ == 0 && !restart_limit_.allow(monotonic_now())) {
      write_standard_error("Mirvo: restarting the web view after its browser process exited: " +
                           std::to_string(shell::RestartLimit::restarts_per_window) +
                           " restarts within the last minute already; giving up, the window stays empty\n");
      return;
    }
    if (auto begun = start(); !begun) restart_finished(std::move(begun));
  }

  void restart_finished(shell::Result<> started) {
    if (started) {
      failed_restarts_ = 0;
      return;
    }
    ++failed_restarts_;
    std::string line = "Mirvo: restarting the web view after its browser process exited: " + started.error().message;
    if (failed_restarts_ < restart_attempts) {
      write_standard_error(line + "; trying again\n");
      tear_down();
      schedule_restart();
    } else {
      write_standard_error(line + "; giving up, the window stays empty\n");
      tear_down();
    }
  }

  // With ExitWait::bounded (closing for good) the exit handler stays until
  // the browser process has gone after Close(), or the wait has run out.
  void tear_down(ExitWait exit_wait = ExitWait::none) {
    // A start under way is dropped: its handlers will find another number.
    ++attempt_;
    starting_ = false;
    const bool wait = exit_wait == ExitWait::bounded && browser_exit_ && controller_ && !browser_exited_;
    // Otherwise first, so that closing the controller below (which ends the
    // browser process) does not count as an exit to recover from.
    if (wait) {
      closing_ = true;
    } else {
      browser_exit_.reset();
    }
    // Before Close: the runtime refuses every call on a closed controller's
    // web view.
    navigation_.reset();
    navigation_end_.reset();
    load_outcomes_ = {};
    user_started_navigation_.reset();
    new_window_.reset();
    message_.reset();
    resource_.reset();
    failure_.reset();
    accelerator_keys_.reset();
    attention_.reset();
    boundary_.reset();
    web_view_.reset();
    if (controller_) controller_->Close();
    controller_.reset();
    if (wait) {
      pump_until(browser_exited_, browser_exit_wait_ms);
      browser_exit_.reset();
      closing_ = false;
    }
    environment_.reset();
    browser_exited_ = false;
  }

  WebViewHostOptions options_;
  bool dark_ = false;
  ComPtr<ICoreWebView2EnvironmentOptions> environment_options_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> web_view_;
  EventRegistration<ICoreWebView2> navigation_;
  EventRegistration<ICoreWebView2> navigation_end_;
  LoadOutcomes load_outcomes_;
  std::optional<UserStartedNavigation> user_started_navigation_;  // its redirects answer the same input
  EventRegistration<ICoreWebView2> new_window_;
  EventRegistration<ICoreWebView2> message_;
  EventRegistration<ICoreWebView2> resource_;
  EventRegistration<ICoreWebView2> failure_;
  EventRegistration<ICoreWebView2Controller> accelerator_keys_;
  EventRegistration<ICoreWebView2Environment5> browser_exit_;
  PageAttention attention_{options_};
  PageBoundary boundary_{options_};
  bool visible_ = true;
  DeferredCall restart_call_{[this] { on_restart_due(); }};
  shell::RestartLimit restart_limit_;
  StartReport first_start_report_;
  // Handlers hold it weakly, to tell whether the host still exists.
  std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
  int attempt_ = 0;
  bool starting_ = false;
  bool restart_deferred_ = false;
  int failed_restarts_ = 0;
  bool browser_exited_ = false;
  bool closing_ = false;
};

}  // namespace

bool web_view_runtime_available() {
  return webview2::available_browser_version().has_value();
}

shell::Result<std::unique_ptr<WebViewHost>> create_web_view_host(WebViewHostOptions options, StartReport started) {
  auto host = std::make_unique<WebView2Host>(std::move(options));
  if (auto begun = host->start_first(std::move(started)); !begun) return std::unexpected(begun.error());
  return host;
}

}  // namespace mirvo::win32
