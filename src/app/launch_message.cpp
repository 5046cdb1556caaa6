/*
 * Encodes a second launch's working directory and arguments as NUL-separated UTF-8, and decodes
 * either accepted format back. Invalid UTF-8 is replaced on both sides.
 */
#include "app/launch_message.hpp"

#include <algorithm>
#include <string_view>

#include "shell/utf.hpp"

namespace mirvo {

std::vector<std::uint8_t> encode_launch_message(const std::string& working_directory,
                                                std::span<const std::string> args) {
  std::string text = shell::to_valid_utf8(working_directory);
  for (const auto& arg : args) {
    // The NUL comes before each argument, so no arguments give just the directory, and an empty
    // argument still adds its separator.
    text += '\0';
    text += shell::to_valid_utf8(arg);
  }
  return {text.begin(), text.end()};
}

std::optional<LaunchMessage> decode_launch_message(std::uint64_t tag, std::span<const std::uint8_t> payload) {
  char separator = '\0';
  auto end = payload.end();
  if (tag == launch_format_legacy) {
    separator = '|';
    // A legacy payload ends at its first NUL; anything after it is ignored.
    end = std::find(payload.begin(), payload.end(), std::uint8_t{0});
  } else if (tag != launch_format_current) {
    return std::nullopt;
  }
  const std::string text = shell::to_valid_utf8(
      std::string_view(reinterpret_cast<const char*>(payload.data()), static_cast<std::size_t>(end - payload.begin())));

  LaunchMessage message;
  // With no separator, the whole text is the directory and args stays empty; legacy "/home|a||b"
  // decodes to "/home" with args "a", "" and "b".
  std::size_t start = text.find(separator);
  message.working_directory = text.substr(0, start);
  while (start != std::string::npos) {
    const std::size_t next = text.find(separator, start + 1);
    message.args.push_back(text.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1));
    start = next;
  }
  return message;
}

}  // namespace mirvo
