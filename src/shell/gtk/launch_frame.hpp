// The frame that carries a launch message over the instance socket: an 8-byte
// tag, a 4-byte payload length (both little-endian), then the payload. Plain
// functions of bytes, so that the reading side is checked apart from sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mirvo::gtk {

inline constexpr std::size_t launch_frame_header_size = 12;
// Larger payloads are refused on both sides.
inline constexpr std::size_t max_launch_payload = 1 << 20;

// Nothing for a payload above max_launch_payload.
std::vector<std::uint8_t> encode_launch_frame(std::uint64_t tag, std::span<const std::uint8_t> payload);

enum class FrameState {
  incomplete,  // read on
  complete,    // `tag` and `payload` are set; bytes after the frame are ignored
  refused,     // the header announces a payload above the limit
};

struct LaunchFrame {
  FrameState state = FrameState::incomplete;
  std::uint64_t tag = 0;
  std::span<const std::uint8_t> payload;  // points into the bytes read
};

// What the bytes received so far on a connection make of its frame.
LaunchFrame read_launch_frame(std::span<const std::uint8_t> received);

}  // namespace mirvo::gtk
