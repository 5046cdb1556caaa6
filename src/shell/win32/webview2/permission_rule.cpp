/*
 * Turns a WebView2 permission request into a permission state by asking the program's rule. The
 * runtime's permission kind is first reduced to one of the shell's page capabilities. The rule
 * then rules on the asking document's address and that capability, and its ruling becomes deny,
 * allow or the runtime's default.
 */
#include "shell/win32/webview2/permission_rule.hpp"

namespace mirvo::webview2 {
namespace {

shell::PageCapability capability_of(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return shell::PageCapability::camera;
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return shell::PageCapability::microphone;
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return shell::PageCapability::notifications;
    // Any other kind reaches the rule as the same single capability, so the rule cannot tell such
    // kinds apart.
    default:
      return shell::PageCapability::other;
  }
}

}  // namespace

COREWEBVIEW2_PERMISSION_STATE permission_by_rule(const shell::PagePermissions& permissions,
                                                 COREWEBVIEW2_PERMISSION_KIND kind, std::string_view uri) {
  // With no rule set, every request is refused rather than left to the runtime.
  if (!permissions.rule) return COREWEBVIEW2_PERMISSION_STATE_DENY;
  switch (permissions.rule(uri, capability_of(kind))) {
    case shell::PermissionRuling::deny:
      return COREWEBVIEW2_PERMISSION_STATE_DENY;
    case shell::PermissionRuling::allow:
      return COREWEBVIEW2_PERMISSION_STATE_ALLOW;
    // The runtime asks the user and remembers the answer itself.
    case shell::PermissionRuling::ask_user:
    case shell::PermissionRuling::engine_default:
      break;
  }
  // Reached for ask_user and engine_default, and for any ruling outside the enum's listed values.
  return COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
}

}  // namespace mirvo::webview2
