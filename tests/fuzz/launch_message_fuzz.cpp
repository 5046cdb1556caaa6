// The launch message in both wire formats. The first byte picks the format:
// even, the Windows copy-data payload (the next 8 bytes are the tag, the rest
// the payload); odd, the bytes of a Linux socket connection, read as they
// arrive until they make a frame, whose payload is decoded the same way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/launch_message.hpp"
#include "check.hpp"
#include "shell/gtk/launch_frame.hpp"
#include "shell/utf.hpp"

namespace {

using mirvo::fuzz::check;
using mirvo::gtk::FrameState;

bool same_message(const mirvo::LaunchMessage& a, const mirvo::LaunchMessage& b) {
  return a.working_directory == b.working_directory && a.args == b.args;
}

void check_decoded(std::uint64_t tag, std::span<const std::uint8_t> payload) {
  const auto message = mirvo::decode_launch_message(tag, payload);
  if (tag != mirvo::launch_format_current && tag != mirvo::launch_format_legacy) {
    check(!message, "a message of another format is not read");
    return;
  }
  check(message.has_value(), "a message of either format is read");
  check(mirvo::shell::is_valid_utf8(message->working_directory), "the working directory is valid UTF-8");
  for (const auto& arg : message->args) check(mirvo::shell::is_valid_utf8(arg), "every argument is valid UTF-8");

  // What the running copy reads, a second launch can send again unchanged.
  const auto encoded = mirvo::encode_launch_message(message->working_directory, message->args);
  const auto again = mirvo::decode_launch_message(mirvo::launch_format_current, encoded);
  check(again && same_message(*message, *again), "a decoded message survives encoding and decoding");

  if (tag == mirvo::launch_format_current) {
    // Nothing is lost: the fields joined again are the payload, made valid.
    const std::string text = mirvo::shell::to_valid_utf8(
        std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    check(std::string(encoded.begin(), encoded.end()) == text,
          "the fields of a current message join back into its payload");
  } else {
    const auto has_separator = [](const std::string& field) { return field.find_first_of(std::string_view("|\0", 2)) != std::string::npos; };
    check(!has_separator(message->working_directory) && std::ranges::none_of(message->args, has_separator),
          "no legacy field holds a separator or NUL");
  }
}

void check_copy_data(std::span<const std::uint8_t> bytes) {
  std::uint64_t tag = 0;
  const std::size_t tag_bytes = std::min<std::size_t>(8, bytes.size());
  for (std::size_t i = 0; i < tag_bytes; ++i) tag |= std::uint64_t{bytes[i]} << (8 * i);
  // Most inputs should reach the parser, not stop at the tag check.
  if (tag_bytes < 8 || (tag & 0xFF00) == 0) tag = (tag & 1) ? mirvo::launch_format_legacy : mirvo::launch_format_current;
  check_decoded(tag, bytes.subspan(tag_bytes));
}

void check_socket_stream(std::span<const std::uint8_t> stream) {
  // Read the stream one byte at a time: the state only moves forward, and a
  // complete frame never changes once complete.
  mirvo::gtk::LaunchFrame settled;
  std::size_t settled_at = 0;
  for (std::size_t received = 0; received <= stream.size(); ++received) {
    const auto frame = mirvo::gtk::read_launch_frame(stream.first(received));
    if (settled.state == FrameState::incomplete) {
      if (frame.state != FrameState::incomplete) {
        settled = frame;
        settled_at = received;
      }
      continue;
    }
    check(frame.state == settled.state, "a settled frame stays settled");
    if (frame.state == FrameState::complete) {
      check(frame.tag == settled.tag && frame.payload.data() == settled.payload.data() &&
                frame.payload.size() == settled.payload.size() && frame.token == settled.token,
            "more bytes after a frame do not change it");
    }
    // Checking every later prefix is quadratic in nothing but time; a few suffice.
    if (received > settled_at + 16) break;
  }
  constexpr std::size_t header = mirvo::gtk::launch_frame_header_size;
  if (settled.state == FrameState::incomplete) {
    // A connected sender may still send the token part; once it has closed, a
    // whole payload within the limit is the message.
    const auto closed = mirvo::gtk::read_launch_frame(stream, mirvo::gtk::Sender::closed);
    std::size_t declared = 0;
    for (std::size_t i = 0; i < 4 && header <= stream.size(); ++i) declared |= std::size_t{stream[8 + i]} << (8 * i);
    const bool whole = stream.size() >= header && stream.size() >= header + declared;
    check((closed.state == FrameState::complete) == whole, "a closed sender's whole payload is the message");
    if (closed.state == FrameState::complete) check_decoded(closed.tag, closed.payload);
    return;
  }
  if (settled.state == FrameState::refused) {
    check(settled_at == header, "a frame is refused on its header alone");
    return;
  }
  check(settled.payload.size() <= mirvo::gtk::max_launch_payload, "a payload above the limit is refused");
  const std::size_t frame_end = header + settled.payload.size();
  check(settled_at >= frame_end + 4, "a connected sender's frame waits for its token part");
  const auto encoded = mirvo::gtk::encode_launch_frame(settled.tag, settled.payload);
  check(std::equal(encoded.begin(), encoded.end(), stream.begin(), stream.begin() + frame_end),
        "encoding the frame read gives the bytes it was read from");
  if (!settled.token.empty()) {
    const auto with_token = mirvo::gtk::encode_launch_frame(settled.tag, settled.payload, settled.token);
    check(with_token.size() == settled_at &&
              std::equal(with_token.begin(), with_token.end(), stream.begin(), stream.begin() + settled_at),
          "a frame with its token completes with the token's last byte and encodes back to it");
  }
  check_decoded(settled.tag, settled.payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    check_copy_data(rest);
  } else {
    check_socket_stream(rest);
  }
  return 0;
}
