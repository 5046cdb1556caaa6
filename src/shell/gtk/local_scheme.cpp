#include "shell/gtk/local_scheme.hpp"

#include <gio/gio.h>

#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/local_origin.hpp"

namespace mirvo::gtk {
namespace {

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const shell::AssetLookup*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = shell::serve_local_request(path ? path : "/", assets);
  if (!served) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  GBytesPtr bytes(g_bytes_new(served->body.data(), served->body.size()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(served->body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(served->status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
  // The local page is public content; letting any origin read it is what
  // allows a page of the service to fetch() it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_set_content_type(headers, served->content_type.c_str(), nullptr);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, shell::AssetLookup assets) {
  auto* owned = new shell::AssetLookup(std::move(assets));
  webkit_web_context_register_uri_scheme(context, local_scheme, answer, owned,
                                         [](gpointer data) { delete static_cast<shell::AssetLookup*>(data); });
  // A secure scheme lets pages of the https service fetch or frame it without
  // mixed-content blocking; CORS-enabled lets fetch() read the answer.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, local_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, local_scheme);
}

}  // namespace mirvo::gtk
