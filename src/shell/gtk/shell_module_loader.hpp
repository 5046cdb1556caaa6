// Finds and loads the GTK shell module (shell_module.hpp).
#pragma once

#include "shell/gtk/shell_module.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

// The module is looked for beside the executable (a build tree, where every
// build of the program sits beside it) and then in the program's private
// library folder of an installation, both fixed relative to the executable:
// no path from the environment is ever searched. The first file found is the
// one loaded; a file that does not load is an error, not a reason to go on.
shell::Result<CreateShellPlatform*> load_shell_module();

}  // namespace mirvo::gtk
