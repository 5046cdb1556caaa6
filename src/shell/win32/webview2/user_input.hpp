// The user's own inputs, as the session counts them. The runtime marks a
// request "user-initiated" for as long as a click's activation lasts, so a
// script may repeat such requests many times after one click; the tick of the
// session's last real input tells them apart from a second click.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace mirvo::webview2 {

class UserInput {
 public:
  virtual ~UserInput() = default;
  // The tick of the session's last real input (a key, a click, a touch);
  // nothing when the system does not say.
  virtual std::optional<std::uint64_t> last_input() const = 0;
};

// GetLastInputInfo: input that the system queued for the session, which page
// scripts cannot make, and a compromised web process neither: whatever it
// claims of its requests, they share the last real input. The session's
// input is any window's: keys typed into another program while a frame's
// click activation lasts count as inputs too.
std::shared_ptr<const UserInput> session_user_input();

// The gesture of a request that the runtime marks `user_initiated`: the last
// input of the user; nothing for a request that no input started.
std::optional<std::uint64_t> gesture_of(bool user_initiated, const UserInput& input);

}  // namespace mirvo::webview2
