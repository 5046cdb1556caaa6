// One copy per session: the first launch listens, a later one forwards its
// working directory and arguments to it and ends.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace mirvo {

inline constexpr int first_copy_search_attempts = 40;
inline constexpr std::chrono::milliseconds first_copy_search_interval{25};
inline constexpr std::chrono::milliseconds launch_message_timeout{10000};

enum class LaunchRole { first_copy, second_copy };

// The callback of the running copy: the arguments and directory are ignored,
// the window comes forward.
void on_second_launch(shell::Shell& shell, const std::vector<std::string>& args,
                      const std::string& working_directory);

// Claims the session's single-instance lock. The first copy starts listening
// for launch messages (each one calls on_second_launch); a second copy looks
// for the first for about a second, forwards its launch and returns
// second_copy, after which the caller ends the process with status 0.
LaunchRole coordinate_single_instance(shell::InstanceChannel& channel, shell::Shell& shell,
                                      const std::string& working_directory, std::span<const std::string> args);

}  // namespace mirvo
