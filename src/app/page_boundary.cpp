#include "app/page_boundary.hpp"

#include <algorithm>

namespace mirvo {

bool speaks_for_service(const shell::PageRequester& requester, const ServiceOrigin& service) {
  if (requester.frame == shell::FrameKind::child) return false;
  // Over plain http anyone on the network can answer for the host.
  return service.is_secure() && service.owns_document(requester.document);
}

bool realm_speaks_for_service(std::string_view origin, std::span<const std::string> ancestor_origins,
                              const ServiceOrigin& service) {
  // An opaque origin ("null": a sandboxed frame, a data: document) is no one's.
  if (!service.is_secure() || !service.matches(origin)) return false;
  return std::ranges::all_of(ancestor_origins, [&](const std::string& ancestor) { return service.matches(ancestor); });
}

bool may_show_page_dialog(const shell::PageRequester& requester, shell::PageDialogKind, const ServiceOrigin& service) {
  // A dialog of another site's frame would stand in front of the chat in its
  // name: a password prompt, a print dialog back each time it is closed.
  return speaks_for_service(requester, service);
}

}  // namespace mirvo
