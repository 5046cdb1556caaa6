// How the test double makes an environment, for the runtime entry point that a
// loader calls and for the double's own WebView2Loader.dll.
#include "double_entry.hpp"

#include <cstdlib>

#include "double_log.hpp"
#include "double_objects.hpp"
#include "double_tasks.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2::double_runtime {
namespace {

// Names the module that holds this function, found from its address without taking a module
// reference, so the log shows which binary served the call; a longer path is cut at the buffer's
// length.
std::string own_path() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&own_path), &self);
  wchar_t path[MAX_PATH * 2] = {};
  GetModuleFileNameW(self, path, MAX_PATH * 2);
  return utf8(path);
}

// The getter is a pointer to member, so one helper reads each string option; a failed call or null
// value gives an absent field, logged as a bare key.
std::optional<std::string> read_option(ICoreWebView2EnvironmentOptions* options,
                                       HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*)) {
  LPWSTR value = nullptr;
  if (FAILED((options->*getter)(&value)) || !value) return std::nullopt;
  return to_utf8(take_co_string(value));
}

// MIRVO_WEBVIEW2_DOUBLE_ENVIRONMENT_DELAY_MS: how long the first environment
// takes to come, as a runtime that starts slowly at log-on; 0 when unset.
unsigned first_environment_delay_ms() {
  char value[16] = {};
  const DWORD length = GetEnvironmentVariableA("MIRVO_WEBVIEW2_DOUBLE_ENVIRONMENT_DELAY_MS", value, sizeof value);
  // A too-small buffer makes the call return the size it needs, so a value of 16 or more
  // characters counts as unset; text that is not a number gives 0 from strtoul.
  if (length == 0 || length >= sizeof value) return 0;
  return static_cast<unsigned>(std::strtoul(value, nullptr, 10));
}

}  // namespace

HRESULT create_double_environment(bool check_running_instance, int runtime_type, PCWSTR user_data_folder,
                                  IUnknown* options_unknown,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // The count rises on every call, even one refused for a null handler, so generations in the log
  // may skip numbers.
  static int generation = 0;
  ++generation;
  if (!handler) return E_POINTER;

  ComPtr<ICoreWebView2EnvironmentOptions> options;
  // If the object lacks the options interface, options stays null and every option field is logged
  // as absent.
  if (options_unknown)
    options_unknown->QueryInterface(ICoreWebView2EnvironmentOptions::iid, reinterpret_cast<void**>(options.put()));
  BOOL single_sign_on = FALSE;
  if (options) options->get_AllowSingleSignOnUsingOSPrimaryAccount(&single_sign_on);

  log_event("create_environment",
            {{"generation", std::to_string(generation)},
             {"check_running_instance", check_running_instance ? "1" : "0"},
             {"runtime_type", std::to_string(runtime_type)},
             {"user_data_folder", text_field(user_data_folder)},
             {"runtime_dll", own_path()},
             {"options", options ? "1" : "0"},
             {"browser_arguments",
              options ? read_option(options.get(), &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments)
                      : std::nullopt},
             {"language", options ? read_option(options.get(), &ICoreWebView2EnvironmentOptions::get_Language)
                                  : std::nullopt},
             {"target_version",
              options ? read_option(options.get(), &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion)
                      : std::nullopt},
             {"single_sign_on", flag(single_sign_on)}});

  // Keeps the host's handler alive until the posted completion has run.
  auto keep = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
  // Each armed failure consumes one creation; when the last one fails with quit_after_failures
  // set, a thread timer a second later logs "quit" and posts WM_QUIT, and the flag is cleared so
  // this happens once.
  if (Faults& armed = faults(); armed.failing_environments > 0) {
    log_event("environment_failed", {{"generation", std::to_string(generation)}});
    if (--armed.failing_environments == 0 && armed.quit_after_failures) {
      armed.quit_after_failures = false;
      SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        log_event("quit");
        PostQuitMessage(0);
      });
    }
    // The failure is reported through the handler on a later task, while the call itself succeeds.
    post_task([keep] { keep->Invoke(E_FAIL, nullptr); });
    return S_OK;
  }
  auto environment = make_com<Environment>(generation);
  // Only generation 1 can be delayed: with the variable at 2500, the first environment arrives
  // about 2.5 seconds later, and if the first creation was armed to fail, no creation is delayed.
  if (const unsigned delay = generation == 1 ? first_environment_delay_ms() : 0) {
    log_event("environment_delayed", {{"ms", std::to_string(delay)}});
    post_delayed_task(delay, [environment, keep] { keep->Invoke(S_OK, environment.get()); });
    return S_OK;
  }
  // Completion is always posted, never made within this call.
  post_task([environment, keep] { keep->Invoke(S_OK, environment.get()); });
  return S_OK;
}

}  // namespace mirvo::webview2::double_runtime
