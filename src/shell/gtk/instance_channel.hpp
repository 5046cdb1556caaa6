// One copy per user session: a lock file held with flock says who is first,
// and a Unix stream socket beside it carries launch messages to the first copy.
// Both live in a private folder under $XDG_RUNTIME_DIR.
#pragma once

#include <memory>
#include <string>

#include "shell/gtk/launch_frame.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class SocketInstanceChannel;

// Messages on the socket are launch frames (launch_frame.hpp).

// `runtime_dir` is normally g_get_user_runtime_dir(); `name` the application id.
std::unique_ptr<SocketInstanceChannel> make_instance_channel(std::string runtime_dir, std::string name);

class SocketInstanceChannel : public shell::InstanceChannel {
 public:
  // Stops listening, removes the socket and frees the lock (first copy only).
  virtual void release() = 0;
};

}  // namespace mirvo::gtk
