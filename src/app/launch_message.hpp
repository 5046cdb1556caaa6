// The message with which a second launch hands its working directory and
// command line to the running copy.
//
// Format 1543 (sent): UTF-8, the working directory, then for each argument
// (the program path first) one NUL byte and the argument; no terminator.
// Format 1542 (accepted): the text up to the first NUL, fields separated by "|".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mirvo {

inline constexpr std::uint64_t launch_format_current = 1543;
inline constexpr std::uint64_t launch_format_legacy = 1542;

struct LaunchMessage {
  std::string working_directory;
  std::vector<std::string> args;
};

std::vector<std::uint8_t> encode_launch_message(const std::string& working_directory,
                                                std::span<const std::string> args);

// Nothing for a tag other than the two accepted ones. Invalid UTF-8 is replaced.
std::optional<LaunchMessage> decode_launch_message(std::uint64_t tag, std::span<const std::uint8_t> payload);

}  // namespace mirvo
