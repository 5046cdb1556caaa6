#include "shell/gtk/url_opener.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {

shell::Result<> GioUrlOpener::open_url(std::string_view address) {
  std::string uri(address);
  // A launch context from the display carries the startup-notification id and
  // event time, so the browser may take the foreground.
  GObjectPtr<GdkAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default())
    context = adopt(gdk_display_get_app_launch_context(display));
  ErrorSlot error;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), G_APP_LAUNCH_CONTEXT(context.get()), error.out()))
    return std::unexpected(shell::Error{error.message()});
  return {};
}

}  // namespace mirvo::gtk
