// One copy per user session: a lock file held with flock says who is first,
// and a Unix stream socket beside it carries launch messages to the first copy.
// Both live in a private folder under $XDG_RUNTIME_DIR.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/gtk/launch_frame.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class SocketInstanceChannel;

// Messages on the socket are launch frames (launch_frame.hpp), which may carry
// the launcher's activation token after the payload.

// The token the launcher gave this process (XDG_ACTIVATION_TOKEN on Wayland,
// DESKTOP_STARTUP_ID on X11), removed from the environment so that nothing
// started later reuses it. Empty when there is none or it is not printable text.
std::string take_activation_token();

// `runtime_dir` is normally g_get_user_runtime_dir(); `name` the application id.
std::unique_ptr<SocketInstanceChannel> make_instance_channel(std::string runtime_dir, std::string name);

class SocketInstanceChannel : public shell::InstanceChannel {
 public:
  // Stops listening, removes the socket and frees the lock (first copy only).
  virtual void release() = 0;
  // The first copy calls `receiver` with a launch's activation token just
  // before it hands that launch's message on.
  virtual void on_activation_token(std::function<void(std::string)> receiver) = 0;
};

}  // namespace mirvo::gtk
