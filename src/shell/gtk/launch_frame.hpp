// The frame that carries a launch message over the instance socket: an 8-byte
// tag, a 4-byte payload length (both little-endian), then the payload. After
// the payload a launch may add the activation token its launcher gave it: a
// 4-byte length, then the token. A copy that knows nothing of the token reads
// the declared payload and stops there; a sender that adds none simply closes
// the connection after the payload. Plain functions of bytes, so that the
// reading side is checked apart from sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mirvo::gtk {

inline constexpr std::size_t launch_frame_header_size = 12;
// Larger payloads are refused on both sides.
inline constexpr std::size_t max_launch_payload = 1 << 20;
// A longer token is dropped; the message still counts.
inline constexpr std::size_t max_activation_token = 4096;

// Nothing for a payload above max_launch_payload; no token part when `token`
// is empty or too long.
std::vector<std::uint8_t> encode_launch_frame(std::uint64_t tag, std::span<const std::uint8_t> payload,
                                              std::string_view token = {});

enum class FrameState {
  incomplete,  // read on
  complete,    // `tag`, `payload` and `token` are set; bytes after the frame are ignored
  refused,     // the header announces a payload above the limit
};

struct LaunchFrame {
  FrameState state = FrameState::incomplete;
  std::uint64_t tag = 0;
  std::span<const std::uint8_t> payload;  // points into the bytes read
  std::string_view token;                 // likewise; empty when none came whole
};

enum class Sender { connected, closed };

// What the bytes received so far on a connection make of its frame. While the
// sender is connected, a whole payload waits for the token part; once it has
// closed, a whole payload is the message, with whatever token came whole.
LaunchFrame read_launch_frame(std::span<const std::uint8_t> received, Sender sender = Sender::connected);

}  // namespace mirvo::gtk
