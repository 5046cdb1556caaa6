/*
 * Decides at launch whether this process is the session's first copy, and in the first copy routes
 * messages from the instance channel. An exit-request tag saves the window's placement and ends
 * the program. A launch message that decodes brings the main window forward, and any other message
 * is dropped.
 */
#include "app/single_instance.hpp"

#include "app/launch_message.hpp"
#include "app/window_memory.hpp"
#include "app/window_visibility.hpp"

namespace mirvo {

void on_second_launch(Program& program, shell::Shell& shell, const std::vector<std::string>&, const std::string&) {
  show_main_window(program, shell);
}

void on_instance_message(Program& program, shell::Shell& shell, std::uint64_t tag,
                         std::span<const std::uint8_t> payload) {
  if (tag == exit_request_tag) {
    // The installer's request ends the program as the tray's quit does.
    remember_main_window(shell);
    shell.exit(0);
  } else if (auto message = decode_launch_message(tag, payload)) {
    on_second_launch(program, shell, message->args, message->working_directory);
  }
}

LaunchRole coordinate_single_instance(shell::InstanceChannel& channel, shell::Shell& shell,
                                      std::shared_ptr<Program> program, const std::string& working_directory,
                                      std::span<const std::string> args) {
  if (channel.claim()) {
    // The listener holds the program through its shared pointer but holds the shell by reference,
    // so the shell must outlive the listening.
    channel.listen([&shell, program](std::uint64_t tag, std::span<const std::uint8_t> payload) {
      on_instance_message(*program, shell, tag, payload);
    });
    return LaunchRole::first_copy;
  }

  bool found = false;
  // Each failed lookup waits one interval, the last one included: 40 failed tries wait 40 × 25 ms,
  // one second in all.
  for (int attempt = 0; attempt < first_copy_search_attempts && !found; ++attempt) {
    found = channel.find_first_copy();
    if (!found) channel.wait(first_copy_search_interval);
  }
  if (found) {
    channel.allow_first_copy_foreground();
    // The outcome is not looked at: the launch ends with status 0 either way.
    channel.send(launch_format_current, encode_launch_message(working_directory, args), launch_message_timeout);
  }
  return LaunchRole::second_copy;
}

}  // namespace mirvo
