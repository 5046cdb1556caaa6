/*
 * Keeps the user's camera and microphone answers as "allowed" or "denied" values in the settings
 * store and builds the Russian question put to the user before capture. make_page_permissions
 * joins these with page_permission_rule for one service address into the PagePermissions the shell
 * consults. Device labels have no setting of their own: they follow the capture answers.
 */
#include "app/capture_consent.hpp"

#include <algorithm>
#include <string>

#include "app/capture_permission.hpp"
#include "app/identity.hpp"

namespace mirvo {
namespace {

using shell::PageCapability;

constexpr char allowed_value[] = "allowed";
constexpr char denied_value[] = "denied";

// Only camera and microphone have a stored answer; every other capability maps to nothing, so it
// is never read or written.
std::optional<std::string_view> setting_name(PageCapability capability) {
  switch (capability) {
    case PageCapability::camera:
      return "camera-access";
    case PageCapability::microphone:
      return "microphone-access";
    default:
      return std::nullopt;
  }
}

// Any stored text other than the two known values reads as unanswered, so the user is asked again.
std::optional<bool> read_answer(shell::SettingsStore& settings, std::string_view name) {
  const auto value = settings.read(name);
  if (value == allowed_value) return true;
  if (value == denied_value) return false;
  return std::nullopt;  // never asked, or a value this version does not know
}

bool asks_for(std::span<const PageCapability> capabilities, PageCapability capability) {
  return std::ranges::find(capabilities, capability) != capabilities.end();
}

}  // namespace

std::optional<bool> remembered_answer(shell::SettingsStore& settings, PageCapability capability) {
  // Device labels are granted once either capture device is allowed, and this branch always yields
  // a value: camera denied and microphone unanswered gives false, not nothing.
  if (capability == PageCapability::device_labels)
    return read_answer(settings, *setting_name(PageCapability::camera)) == true ||
           read_answer(settings, *setting_name(PageCapability::microphone)) == true;
  const auto name = setting_name(capability);
  if (!name) return std::nullopt;
  return read_answer(settings, *name);
}

void remember_answer(shell::SettingsStore& settings, PageCapability capability, bool allowed) {
  // A capability without a setting name is dropped, so remembering screen or notifications does
  // nothing.
  if (const auto name = setting_name(capability)) settings.write(*name, allowed ? allowed_value : denied_value);
}

shell::PermissionQuestion capture_question(std::span<const PageCapability> capabilities) {
  const bool camera = asks_for(capabilities, PageCapability::camera);
  const bool microphone = asks_for(capabilities, PageCapability::microphone);
  // With both devices the text names camera and microphone; otherwise it names the one asked for,
  // and the microphone wording also covers a list naming neither.
  const char* what = camera && microphone ? "камере и микрофону" : camera ? "камере" : "микрофону";
  return {
      .title = std::string(identity::product_name),
      .text = std::string("Разрешить чату доступ к ") + what + "?",
      .detail = std::string(identity::product_name) + " запомнит ответ.",
      .allow = "Разрешить",
      .deny = "Запретить",
  };
}

shell::PagePermissions make_page_permissions(std::string_view service_address) {
  return {
      .rule =
          [service = std::string(service_address)](std::string_view origin, PageCapability capability) {
            return page_permission_rule(origin, capability, service);
          },
      .remembered = [](shell::Shell& shell,
                       PageCapability capability) { return remembered_answer(shell.settings(), capability); },
      .remember = [](shell::Shell& shell, PageCapability capability,
                     bool allowed) { remember_answer(shell.settings(), capability, allowed); },
      .question = capture_question,
  };
}

}  // namespace mirvo
