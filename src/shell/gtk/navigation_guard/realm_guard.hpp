// The realm guard: judges every global object the page's world gets (each
// frame's documents, their initial empty documents, <object> and <embed>
// documents) the moment the engine makes it, before any script of its own
// runs, and carries out the program's answer inside it (realm_scripts.hpp).
//
// The judgement holds against the scripts of every frame, since none has run
// in the realm yet and no realm can reach a realm of another origin. It does
// not hold against a compromised web process, which can run anything in any
// realm it hosts; what the program still refuses then is said beside the
// program's handlers (page_permission_requests.cpp, page_notifications.cpp).
#pragma once

#include <webkit2/webkit-web-extension.h>

#include <optional>

#include "app/service_origin.hpp"

namespace mirvo::gtk::navigation_guard {

// Starts guarding the realms of this web process. Without a service (the
// program handed none, or it did not parse) no realm speaks for it.
void guard_realms(WebKitWebExtension* extension, std::optional<ServiceOrigin> service);

}  // namespace mirvo::gtk::navigation_guard
