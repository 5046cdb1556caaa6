// The program's entry: reads the command line, wires the program's pieces into
// the platform in a fixed order and runs the event loop.
#pragma once

#include <span>
#include <string>

#include "shell/shell.hpp"

namespace mirvo {

// Returns the process's exit status. Fatal start-up failures end the process
// through `platform.fail_fast` and a second launch through `exit_process(0)`.
int run_program(shell::Platform& platform, std::span<const std::string> args);

// Ends the process as a failed set-up step does: the window's web view made
// after the set-up step has returned fails the same way.
void fail_set_up(shell::Platform& platform, const shell::Error& error);

}  // namespace mirvo
