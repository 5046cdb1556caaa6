// Which document may ask for the camera, the microphone, screen capture and
// the engine's other capabilities: the service's own https origin alone.
// Frames of other sites inside the chat, even ones the service lets use the
// camera, are refused on the spot, so that no prompt can look like the chat's.
#pragma once

#include <string_view>

#include "shell/shell.hpp"

namespace mirvo {

// Whether `address` (an origin such as "https://host:port", a document's
// address, or a blob: address made by such a document) has exactly the origin
// of `service_address`: https, the same host and the same port.
bool has_service_origin(std::string_view address, std::string_view service_address);

// The rule for a document of `origin` asking for `capability`. Capture and
// device names: the user decides for the service (screen capture through the
// desktop's own picker); notifications: allowed to the service; the other
// capabilities: the engine's default for the service. Every other origin is
// denied everything.
shell::PermissionRuling page_permission_rule(std::string_view origin, shell::PageCapability capability,
                                             std::string_view service_address);

}  // namespace mirvo
