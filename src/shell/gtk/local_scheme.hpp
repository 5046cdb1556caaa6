// The local origin mirvo://localhost/: every request is answered from the
// packaged assets inside the process.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/local_origin.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

using shell::local_scheme;

void register_local_scheme(WebKitWebContext* context, shell::AssetLookup assets);

}  // namespace mirvo::gtk
