/*
 * Writes and reads the launch frame byte by byte. encode_launch_frame lays out the tag, the
 * payload length, the payload and an optional length-prefixed token. read_launch_frame walks the
 * same layout over the bytes received so far, answering incomplete until each part has arrived or
 * the sender has closed.
 */
#include "shell/gtk/launch_frame.hpp"

#include <algorithm>

namespace mirvo::gtk {
namespace {

constexpr std::size_t token_length_size = 4;

// Stores the low `bytes` bytes of `value`, least significant first, and drops the rest. The 4-byte
// lengths fit because both limits are checked before this is called.
void put_le(std::uint8_t* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t get_le(const std::uint8_t* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t(in[i]) << (8 * i);
  return value;
}

}  // namespace

std::vector<std::uint8_t> encode_launch_frame(std::uint64_t tag, std::span<const std::uint8_t> payload,
                                              std::string_view token) {
  if (payload.size() > max_launch_payload) return {};
  if (token.size() > max_activation_token) token = {};
  // Example: a 3-byte payload with the token "ab" gives 12 + 3 + 4 + 2 = 21 bytes; without a token
  // it gives 15.
  const std::size_t token_part = token.empty() ? 0 : token_length_size + token.size();
  std::vector<std::uint8_t> frame(launch_frame_header_size + payload.size() + token_part);
  put_le(frame.data(), tag, 8);
  put_le(frame.data() + 8, payload.size(), 4);
  auto after = std::copy(payload.begin(), payload.end(), frame.begin() + launch_frame_header_size);
  if (!token.empty()) {
    put_le(&*after, token.size(), 4);
    std::copy(token.begin(), token.end(), after + token_length_size);
  }
  return frame;
}

LaunchFrame read_launch_frame(std::span<const std::uint8_t> received, Sender sender) {
  const bool closed = sender == Sender::closed;
  if (received.size() < launch_frame_header_size) return {.state = closed ? FrameState::refused : FrameState::incomplete};
  const std::uint64_t length = get_le(received.data() + 8, 4);
  // This is checked before waiting for the payload, so a header that announces too much is refused
  // at once, even while the sender is still connected.
  if (length > max_launch_payload) return {.state = FrameState::refused};
  const std::size_t token_start = launch_frame_header_size + static_cast<std::size_t>(length);
  if (received.size() < token_start) return {.state = closed ? FrameState::refused : FrameState::incomplete};
  LaunchFrame frame{
      .state = FrameState::complete,
      .tag = get_le(received.data(), 8),
      .payload = received.subspan(launch_frame_header_size, static_cast<std::size_t>(length)),
  };
  // The token part: wait for it while the sender may still send it.
  if (received.size() < token_start + token_length_size) {
    if (!closed) frame.state = FrameState::incomplete;
    return frame;
  }
  const std::uint64_t token_length = get_le(received.data() + token_start, 4);
  // An overlong token leaves the frame complete with an empty token, and the payload still counts,
  // whether or not the sender has closed.
  if (token_length > max_activation_token) return frame;
  if (received.size() < token_start + token_length_size + token_length) {
    if (!closed) frame.state = FrameState::incomplete;
    return frame;
  }
  frame.token = std::string_view(reinterpret_cast<const char*>(received.data()) + token_start + token_length_size,
                                 static_cast<std::size_t>(token_length));
  return frame;
}

}  // namespace mirvo::gtk
