// The GTK backend is a shared module (libmirvo-gtk-shell.so) that the small
// executable loads only once the single-instance channel has made this launch
// the first copy, so that a second launch never maps GTK or WebKit. This is
// the one entry point between the two.
#pragma once

#include <optional>
#include <string>

#include "shell/gtk/instance_channel.hpp"
#include "shell/gtk/test_trust.hpp"
#include "shell/shell.hpp"
#include "shell/url/idna.hpp"

namespace mirvo::gtk {

// What the executable hands the backend. `interface` guards against a module
// of another build: the executable and the module each compile in their own
// value, and a module answers only a request that carries its value.
struct ShellModuleRequest {
  const char* interface = nullptr;
  std::string web_data_folder;
  // Already claimed; a first copy listens on it. The backend releases it at exit.
  SocketInstanceChannel* channel = nullptr;
  std::optional<TrustedCertificate> trusted_certificate;
  // The executable's URL parser takes the module's UTS #46 mapping through
  // this: only the module links ICU.
  void (*use_uts46_to_ascii)(url::Uts46ToAscii* mapping) = nullptr;
};

// The entry point's name, as the executable looks it up.
inline constexpr char shell_module_entry[] = "mirvo_gtk_shell_create_platform";

// The backend's platform for the rest of the program: creating the event loop,
// the facilities, the loop itself and the exit. Null for a request of another
// interface. The caller owns the result.
using CreateShellPlatform = shell::Platform* (const ShellModuleRequest* request);

}  // namespace mirvo::gtk
