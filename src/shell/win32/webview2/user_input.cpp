/*
 * Supplies the session's last-input tick through UserInput, and turns the runtime's user-initiated
 * flag into that tick, so callers can compare ticks to tell one click from another.
 */
#include "shell/win32/webview2/user_input.hpp"

#include <windows.h>

namespace mirvo::webview2 {
namespace {

class SessionUserInput final : public UserInput {
 public:
  std::optional<std::uint64_t> last_input() const override {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info)) return std::nullopt;
    // dwTime is a 32-bit millisecond tick that wraps after about 49.7 days; it is widened here,
    // not extended.
    return info.dwTime;
  }
};

}  // namespace

std::shared_ptr<const UserInput> session_user_input() { return std::make_shared<SessionUserInput>(); }

std::optional<std::uint64_t> gesture_of(bool user_initiated, const UserInput& input) {
  // A request that the runtime does not mark gets no gesture, whatever the last input was.
  if (!user_initiated) return std::nullopt;
  return input.last_input();
}

}  // namespace mirvo::webview2
