// How the web view's engine is started and where it keeps the user's data.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo {

inline constexpr char browser_arguments[] =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required";
// The version of the WebView2 interfaces the Windows host is built against.
inline constexpr char target_runtime_version[] = "145.0.3800.47";

shell::WebViewEnvironment web_view_environment();

// The per-user data folder: the platform's base folder and the identifier.
// Empty when the base is unknown, which leaves the engine's default location.
std::string web_view_data_folder(std::string_view base, char separator);

}  // namespace mirvo
