// The user's answers about the service's use of the camera and the
// microphone, for engines that keep none themselves: the question in the
// program's words, and the answers kept in the settings store. Screen capture
// is never remembered: the desktop's picker asks every time.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo {

// Nothing while the user has not answered. Device names follow the capture
// devices: they are the service's once it may use the camera or the microphone.
std::optional<bool> remembered_answer(shell::SettingsStore& settings, shell::PageCapability capability);
void remember_answer(shell::SettingsStore& settings, shell::PageCapability capability, bool allowed);

// Names what `capabilities` (camera, microphone) gives the chat.
shell::PermissionQuestion capture_question(std::span<const shell::PageCapability> capabilities);

// The rule and the memory together, for `service_address`.
shell::PagePermissions make_page_permissions(std::string_view service_address);

}  // namespace mirvo
