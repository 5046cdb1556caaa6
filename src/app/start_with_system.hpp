// Start at log-on through the Windows Run key and the shell's approval marker.
#pragma once

#include <memory>

#include "shell/registry.hpp"
#include "shell/shell.hpp"

namespace mirvo {

inline constexpr char run_key_path[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char approval_key_path[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// `registry` must outlive the result.
std::unique_ptr<shell::StartWithSystem> make_registry_start_with_system(shell::Registry& registry,
                                                                        shell::StartupEntry entry);

}  // namespace mirvo
