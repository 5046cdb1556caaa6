// The shell module's one exported function (shell_module.hpp).
#include "shell/gtk/shell_module.hpp"

#include <cstring>

#include "shell/gtk/gtk_platform.hpp"

// Unmangled and exported so that dlsym finds it under shell_module_entry.
extern "C" __attribute__((visibility("default"))) mirvo::shell::Platform* mirvo_gtk_shell_create_platform(
    const mirvo::gtk::ShellModuleRequest* request) {
  // Keeps it identical to the type the loader casts the symbol to.
  static_assert(std::is_same_v<decltype(mirvo_gtk_shell_create_platform), mirvo::gtk::CreateShellPlatform>);
  // Another interface, or a request lacking a channel, gets null and creates nothing.
  if (!request || !request->interface || std::strcmp(request->interface, MIRVO_SHELL_MODULE_INTERFACE) != 0 ||
      !request->channel) {
    return nullptr;
  }
  if (request->use_uts46_to_ascii) request->use_uts46_to_ascii(&mirvo::url::uts46_to_ascii);
  return new mirvo::gtk::GtkPlatform(request->web_data_folder, *request->channel, request->trusted_certificate);
}
