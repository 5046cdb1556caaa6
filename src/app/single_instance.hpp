// One copy per session: the first launch listens, a later one forwards its
// working directory and arguments to it and ends.
#pragma once

#include <chrono>
#include <memory>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace mirvo {

struct Program;

inline constexpr int first_copy_search_attempts = 40;
inline constexpr std::chrono::milliseconds first_copy_search_interval{25};
inline constexpr std::chrono::milliseconds launch_message_timeout{10000};

// Asks the running copy to end, as the tray's exit item does; the payload is
// ignored. An installer sends it (WM_COPYDATA to the listener window on
// Windows) before it replaces the program's files.
inline constexpr std::uint64_t exit_request_tag = 1544;

enum class LaunchRole { first_copy, second_copy };

// The callback of the running copy: the arguments and directory are ignored,
// the window comes forward.
void on_second_launch(Program& program, shell::Shell& shell, const std::vector<std::string>& args,
                      const std::string& working_directory);

// What the running copy does with a message of its channel: a launch shows
// the window, an exit request ends the program, anything else is ignored.
void on_instance_message(Program& program, shell::Shell& shell, std::uint64_t tag,
                         std::span<const std::uint8_t> payload);

// Claims the session's single-instance lock. The first copy starts listening
// for messages (each one goes to on_instance_message); a second copy looks
// for the first for about a second, forwards its launch and returns
// second_copy, after which the caller ends the process with status 0.
LaunchRole coordinate_single_instance(shell::InstanceChannel& channel, shell::Shell& shell,
                                      std::shared_ptr<Program> program, const std::string& working_directory,
                                      std::span<const std::string> args);

}  // namespace mirvo
