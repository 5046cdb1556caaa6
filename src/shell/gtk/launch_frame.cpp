#include "shell/gtk/launch_frame.hpp"

#include <algorithm>

namespace mirvo::gtk {
namespace {

void put_le(std::uint8_t* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t get_le(const std::uint8_t* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t(in[i]) << (8 * i);
  return value;
}

}  // namespace

std::vector<std::uint8_t> encode_launch_frame(std::uint64_t tag, std::span<const std::uint8_t> payload) {
  if (payload.size() > max_launch_payload) return {};
  std::vector<std::uint8_t> frame(launch_frame_header_size + payload.size());
  put_le(frame.data(), tag, 8);
  put_le(frame.data() + 8, payload.size(), 4);
  std::copy(payload.begin(), payload.end(), frame.begin() + launch_frame_header_size);
  return frame;
}

LaunchFrame read_launch_frame(std::span<const std::uint8_t> received) {
  if (received.size() < launch_frame_header_size) return {};
  const std::uint64_t length = get_le(received.data() + 8, 4);
  if (length > max_launch_payload) return {.state = FrameState::refused};
  if (received.size() < launch_frame_header_size + length) return {};
  return {
      .state = FrameState::complete,
      .tag = get_le(received.data(), 8),
      .payload = received.subspan(launch_frame_header_size, static_cast<std::size_t>(length)),
  };
}

}  // namespace mirvo::gtk
