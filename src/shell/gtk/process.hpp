// Process-level pieces of the Linux platform that need no toolkit: the
// executable's own path, the working directory, a thread with a chosen stack
// and the fail-fast exit. Shared by the launcher and the GTK backend.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::gtk {

shell::Result<> run_with_stack(std::size_t stack_bytes, std::function<void()> work);
std::string current_directory();
// /proc/self/exe, without the mark of a replaced or removed file.
shell::Result<std::string> executable_path();
// The display the session names, for messages.
std::string display_name();
// Writes one line to standard error and ends by SIGABRT, without clean-up.
[[noreturn]] void fail_fast(std::string_view message);

}  // namespace mirvo::gtk
