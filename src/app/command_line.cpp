/*
 * Detects the --minimized flag by exact match of any whole argument.
 */
#include "app/command_line.hpp"

#include <algorithm>

namespace mirvo {

bool is_start_minimized(std::span<const std::string> args) {
  return std::ranges::find(args, minimized_flag) != args.end();
}

}  // namespace mirvo
