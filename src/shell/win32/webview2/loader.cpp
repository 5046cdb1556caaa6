#include "shell/win32/webview2/loader.hpp"

#include <string>

#include "shell/win32/standard_error.hpp"
#include "shell/win32/webview2/com/loader_exports.hpp"
#include "shell/win32/webview2/runtime_locator.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {
namespace {

// A WebView2Loader.dll beside the executable: absent, usable, or present but
// unusable. An unusable one is an error, not a reason to pass over it: the
// program was shipped with it, and the runtime it would pick may differ.
struct MicrosoftLoader {
  CreateEnvironmentWithOptionsFn create = nullptr;
  GetAvailableBrowserVersionStringFn available = nullptr;
  HRESULT failure = S_OK;

  bool present() const { return create || FAILED(failure); }
};

MicrosoftLoader unusable_loader(HRESULT failure, const std::string& why) {
  win32::write_standard_error("Mirvo: WebView2Loader.dll beside the program cannot be used: " + why + "\n");
  return MicrosoftLoader{.failure = failure};
}

// Looked for only in the executable's own folder, never on the search path.
const MicrosoftLoader& microsoft_loader() {
  static const MicrosoftLoader loader = [] {
    HMODULE module = LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (!module) {
      const DWORD error = GetLastError();
      if (error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) return MicrosoftLoader{};
      return unusable_loader(HRESULT_FROM_WIN32(error), "loading it failed (Win32 error " + std::to_string(error) + ")");
    }
    // It stays loaded for the life of the process, as the environment it makes does.
    MicrosoftLoader found;
    found.create = reinterpret_cast<CreateEnvironmentWithOptionsFn>(
        reinterpret_cast<void*>(GetProcAddress(module, create_environment_export)));
    found.available = reinterpret_cast<GetAvailableBrowserVersionStringFn>(
        reinterpret_cast<void*>(GetProcAddress(module, available_version_export)));
    const char* missing = !found.create      ? create_environment_export
                          : !found.available ? available_version_export
                                             : nullptr;
    if (missing) {
      FreeLibrary(module);
      return unusable_loader(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), std::string("it has no export ") + missing);
    }
    return found;
  }();
  return loader;
}

}  // namespace

std::expected<std::wstring, HRESULT> available_browser_version() {
  if (const auto& loader = microsoft_loader(); loader.present()) {
    if (FAILED(loader.failure)) return std::unexpected(loader.failure);
    LPWSTR version = nullptr;
    const HRESULT result = loader.available(nullptr, &version);
    auto text = take_co_string(version);
    if (FAILED(result)) return std::unexpected(result);
    if (text.empty()) return std::unexpected(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    return text;
  }
  const auto overrides = read_loader_overrides();
  auto location = locate_runtime(overrides.browser_folder, overrides.channels);
  if (!location) return std::unexpected(location.error());
  return location->version;
}

HRESULT create_environment(const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  const wchar_t* folder = user_data_folder.empty() ? nullptr : user_data_folder.c_str();
  if (const auto& loader = microsoft_loader(); loader.present()) {
    if (FAILED(loader.failure)) return loader.failure;
    return loader.create(nullptr, folder, options, handler);
  }

  const auto overrides = read_loader_overrides();
  if (overrides.user_data_folder) folder = overrides.user_data_folder->c_str();
  auto location = locate_runtime(overrides.browser_folder, overrides.channels);
  if (!location) return location.error();

  // The runtime stays loaded for the life of the process: the environment
  // and every object it makes live in it.
  HMODULE runtime = LoadLibraryExW(location->entry_dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!runtime) return HRESULT_FROM_WIN32(GetLastError());
  auto entry = reinterpret_cast<CreateWebViewEnvironmentInternalFn>(
      reinterpret_cast<void*>(GetProcAddress(runtime, runtime_entry_export)));
  if (!entry) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return entry(true, location->runtime_type, folder, options, handler);
}

}  // namespace mirvo::webview2
