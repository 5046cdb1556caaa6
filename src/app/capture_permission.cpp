#include "app/capture_permission.hpp"

#include "app/service_origin.hpp"

namespace mirvo {

using shell::PageCapability;
using shell::PermissionRuling;

bool has_service_origin(std::string_view address, std::string_view service_address) {
  const auto service = ServiceOrigin::of(service_address);
  // Over plain http anyone on the network can answer for the host.
  return service && service->is_secure() && service->owns_document(address);
}

PermissionRuling page_permission_rule(std::string_view origin, PageCapability capability,
                                      std::string_view service_address) {
  if (!has_service_origin(origin, service_address)) return PermissionRuling::deny;
  switch (capability) {
    case PageCapability::camera:
    case PageCapability::microphone:
    case PageCapability::device_labels:
      return PermissionRuling::ask_user;
    // The desktop's picker asks which screen or window, every time.
    case PageCapability::screen:
    case PageCapability::notifications:
      return PermissionRuling::allow;
    case PageCapability::other:
      return PermissionRuling::engine_default;
  }
  return PermissionRuling::deny;
}

}  // namespace mirvo
