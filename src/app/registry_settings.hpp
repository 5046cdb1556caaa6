// Per-user settings as text values of one registry key under the current user.
#pragma once

#include <memory>

#include "shell/registry.hpp"
#include "shell/shell.hpp"

namespace mirvo {

inline constexpr char settings_key_path[] = "Software\\Tovrel\\Mirvo";

// Values are REG_SZ. A value of another type or with broken text reads as
// absent. Setting one short value changes the hive in memory and the system
// writes it out later, so a write does not hold the UI thread. `registry`
// must outlive the result.
std::unique_ptr<shell::SettingsStore> make_registry_settings(shell::Registry& registry);

}  // namespace mirvo
