// The program's rule applied to WebView2's permission requests of every kind
// but notifications: a document of another origin than the service's is
// refused at once, so the runtime shows no prompt for it; the service keeps
// the runtime's own prompt and its memory of the answer.
#pragma once

#include <string_view>

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/permission.hpp"

namespace mirvo::webview2 {

// `uri` is the address of the asking document, a frame's included.
COREWEBVIEW2_PERMISSION_STATE permission_by_rule(const shell::PagePermissions& permissions,
                                                 COREWEBVIEW2_PERMISSION_KIND kind, std::string_view uri);

}  // namespace mirvo::webview2
