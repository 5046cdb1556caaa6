// Who in the page speaks for the service. The window shows frames of other
// sites inside the chat; they load and run freely, but the program's powers
// (its dialogs, printing, the camera, the microphone and the screen, the
// flags of the chat's notifications) belong to the service's own documents
// alone. Each engine reports what it knows of the asking document, and every
// backend asks these questions rather than answering them itself.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/service_origin.hpp"
#include "shell/shell.hpp"

namespace mirvo {

// Whether the asking document speaks for the service: a document of the
// service's exact https origin that is not a child frame. Where the engine
// does not say which frame asks, the backend has made sure that other
// documents cannot ask at all (see realm_speaks_for_service), and the
// document it names (the top-level one) decides.
bool speaks_for_service(const shell::PageRequester& requester, const ServiceOrigin& service);

// For engines that judge every global object as it is made, before any of
// its own scripts run (frames, their initial empty documents, objects and
// embeds): whether a document whose origin serializes as `origin` ("null"
// for an opaque one), inside frames whose origins are `ancestor_origins`
// (nearest first), speaks for the service. The service's page framed by
// another site does not: that site chose what the user sees around it.
bool realm_speaks_for_service(std::string_view origin, std::span<const std::string> ancestor_origins,
                              const ServiceOrigin& service);

// A page's alert, confirm, prompt, "leave this page?" and print(): shown
// for the service's own documents only.
bool may_show_page_dialog(const shell::PageRequester& requester, shell::PageDialogKind kind,
                          const ServiceOrigin& service);

}  // namespace mirvo
