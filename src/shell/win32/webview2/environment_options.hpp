// The program's ICoreWebView2EnvironmentOptions: what the runtime reads when
// it creates the environment.
#pragma once

#include <string>

#include "shell/win32/webview2/com/environment.hpp"
#include "shell/win32/webview2/com_ptr.hpp"

namespace mirvo::webview2 {

struct EnvironmentOptionValues {
  std::wstring browser_arguments;
  std::wstring language;
  std::wstring target_version;
};

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values);

// The locale name of the user's default user-interface language ("ru-RU").
std::wstring user_interface_language();

}  // namespace mirvo::webview2
