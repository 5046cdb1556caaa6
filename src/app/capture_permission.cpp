#include "app/capture_permission.hpp"

#include <optional>

#include "shell/url/url.hpp"

namespace mirvo {
namespace {

using shell::PageCapability;
using shell::PermissionRuling;

// A blob: address has the origin of the document that made it, written after
// "blob:"; any other inner address has an opaque origin, which matches nothing.
std::optional<url::Url> origin_address(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed) return std::nullopt;
  if (parsed->scheme != "blob") return std::move(*parsed);
  if (!parsed->has_opaque_path && !parsed->path.empty()) return std::nullopt;
  auto inner = url::parse(parsed->has_opaque_path ? parsed->opaque_path : std::string());
  if (!inner || inner->scheme == "blob") return std::nullopt;
  return std::move(*inner);
}

}  // namespace

bool has_service_origin(std::string_view address, std::string_view service_address) {
  const auto service = url::parse(service_address);
  const auto asking = origin_address(address);
  // Over plain http anyone on the network can answer for the host.
  if (!service || !asking || service->scheme != "https" || asking->scheme != "https") return false;
  return service->host && asking->host == service->host && asking->port == service->port;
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
