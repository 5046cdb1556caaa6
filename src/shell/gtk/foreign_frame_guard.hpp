// WebKitGTK 2.50 names no origin in a camera or microphone request, and names
// the top-level document's origin when a frame queries a permission: a frame
// of another site inside the chat would be taken for the chat itself. So the
// capture functions are taken out of every document that is not the
// service's (or sits inside one that is not), before its own scripts run; its
// notification permission is "denied" and so are its permission queries. Frames share the page's web process
// here, so this holds against their scripts, not against a subverted process.
#pragma once

#include <string>
#include <string_view>

namespace mirvo::gtk {

// For every frame; `service_origin` is serialized as documents see their own
// origin ("https://host" or "https://host:port").
std::string foreign_frame_guard_script(std::string_view service_origin);

}  // namespace mirvo::gtk
