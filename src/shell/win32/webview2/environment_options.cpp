/*
 * Implements the options object that environment creation reads. A ComObject holds one
 * EnvironmentOptionValues and a single-sign-on flag: setters store strings, and getters hand out
 * fresh copies through copy_out. A helper reports the user's interface language as a locale name.
 */
#include "shell/win32/webview2/environment_options.hpp"

#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {
namespace {

class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(EnvironmentOptionValues values) : values_(std::move(values)) {}

  // The runtime owns what the getters return, so each is a CoTaskMem copy.
  // A text that was never set is reported as null.
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(values_.browser_arguments, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // A null argument is stored as empty text, which the getter then reports as null again.
    values_.browser_arguments = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(values_.language, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    values_.language = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(values_.target_version, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    values_.target_version = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = allow_single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    allow_single_sign_on_ = allow;
    return S_OK;
  }

 private:
  // A null `out` is the caller's error. Empty text gives S_OK with a null pointer rather than an
  // allocated empty string. A failed copy leaves *out null and returns E_OUTOFMEMORY.
  static HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    if (text.empty()) {
      *out = nullptr;
      return S_OK;
    }
    *out = co_string_copy(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  EnvironmentOptionValues values_;
  BOOL allow_single_sign_on_ = FALSE;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values) {
  // The new object starts with one reference from ComObject's count, which the returned pointer
  // adopts rather than adding a second.
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions(std::move(values)));
}

std::wstring user_interface_language() {
  wchar_t name[32] = {};
  // The language ID becomes an LCID with the default sort so LCIDToLocaleName can name it; neutral
  // names such as a bare language are accepted too.
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  const int length = LCIDToLocaleName(locale, name, 32, LOCALE_ALLOW_NEUTRAL_NAMES);
  // The returned length counts the terminating null, so "ru-RU" gives 6 and 5 characters are kept;
  // 0 (failure) or 1 gives an empty string.
  return length > 1 ? std::wstring(name, std::size_t(length - 1)) : std::wstring();
}

}  // namespace mirvo::webview2
