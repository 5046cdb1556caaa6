// A decoder for the Brotli compressed data format (RFC 7932): the whole
// format, static dictionary and word transforms included. Window sizes up to
// 2^24 bytes; the large-window extension is not part of the format it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace mirvo::brotli {

struct DecodeError {
  std::string message;
};

// Decodes one complete stream. Fails on corrupt or truncated input, on bytes
// after the end of the stream, and when the output would exceed `max_output`.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, DecodeError> decompress(std::span<const std::uint8_t> input,
                                                                 std::size_t max_output = 64 << 20);

}  // namespace mirvo::brotli
