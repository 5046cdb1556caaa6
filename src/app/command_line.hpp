// The command line: one flag, `--minimized`, anywhere among the arguments.
#pragma once

#include <span>
#include <string>

namespace mirvo {

inline constexpr char minimized_flag[] = "--minimized";

// Exact, case-sensitive comparison of whole arguments, the program path included.
bool is_start_minimized(std::span<const std::string> args);

}  // namespace mirvo
