// The navigation guard, loaded by WebKit into every web process. It guards
// every realm of the page's world from its first moment (realm_guard.hpp).
// And it holds each request for the top-level document's main resource,
// redirects included, until the program has judged the address, and turns the
// request into one that fails on the spot when the program refuses it: a
// refused site never receives it, and the page that was there stays.
//
// The extension only asks; the program's navigation rule answers. WebKit 2.50
// does not say which frame a request belongs to, so the request's destination
// does: the engine marks the top-level document's request, redirects
// included, with "Sec-Fetch-Dest: document", and a frame's with "iframe".
// Requests without fetch metadata (plain http, blob:, the engine's own
// schemes) are recognised by address: while a top-level load is under way the
// main frame reports that load's address, and a redirect names the response
// it follows. An https page cannot load plain http in a frame at all.
#include <gio/gunixfdlist.h>
#include <sys/socket.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/service_origin.hpp"
#include "shell/gtk/navigation_guard/realm_guard.hpp"
#include "shell/gtk/navigation_guard/wire.hpp"

namespace {

using namespace mirvo::gtk::navigation_guard;

// This process's end of the socket to the program; -1 when there is none.
int program_channel = -1;

struct PageLoad {
  std::string requested;  // the address of the top-level request now on its way
};

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Asks the program and waits for its answer. Without an answer (no socket, the
// program gone) the request is refused: nothing leaves unjudged.
bool program_lets_go(guint64 page_id, Kind kind, const char* address) {
  const std::size_t length = std::strlen(address);
  if (program_channel < 0 || length > longest_address) return false;
  QueryHeader header{page_id, static_cast<std::uint32_t>(length), kind};
  if (!write_all(program_channel, &header, sizeof header) || !write_all(program_channel, address, length)) return false;
  char answer = refuse;
  ssize_t got;
  do got = ::recv(program_channel, &answer, 1, 0);
  while (got < 0 && errno == EINTR);
  return got == 1 && answer == let_go;
}

// The top-level document is in place: later requests are the page's own.
void on_document_loaded(WebKitWebPage*, gpointer data) {
  static_cast<PageLoad*>(data)->requested.clear();
}

gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected_response,
                         gpointer data) {
  auto* load = static_cast<PageLoad*>(data);
  const char* address = webkit_uri_request_get_uri(request);
  if (!address) return FALSE;
  bool top_level;
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* destination = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : nullptr;
  if (destination) {
    top_level = g_strcmp0(destination, "document") == 0;
  } else if (redirected_response) {
    const char* from = webkit_uri_response_get_uri(redirected_response);
    top_level = from && !load->requested.empty() && load->requested == from;
  } else {
    // Deprecated for site isolation, which WebKitGTK 2.50 does not use: the
    // main frame lives in this process with its page.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitFrame* main_frame = webkit_web_page_get_main_frame(page);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const char* frame_address = main_frame ? webkit_frame_get_uri(main_frame) : nullptr;
    top_level = frame_address && g_strcmp0(frame_address, address) == 0;
  }
  if (!top_level) return FALSE;
  const Kind kind = redirected_response ? Kind::redirect : Kind::first_request;
  if (program_lets_go(webkit_web_page_get_id(page), kind, address)) {
    load->requested = address;
  } else {
    load->requested.clear();  // the load ends here
    webkit_uri_request_set_uri(request, refused_address);
  }
  return FALSE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  auto* load = new PageLoad;
  g_object_set_data_full(G_OBJECT(page), "mirvo-navigation-guard", load,
                         [](gpointer data) { delete static_cast<PageLoad*>(data); });
  g_signal_connect(page, "document-loaded", G_CALLBACK(on_document_loaded), load);
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), load);
}

// Opens the socket and sends the program its end. A query written before the
// program has taken that end waits in the socket until it does.
void open_program_channel(WebKitWebExtension* extension) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);  // takes ends[1]
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(channel_message, nullptr, fds);
  g_object_unref(fds);
  webkit_web_extension_send_message_to_context(extension, message, nullptr, nullptr, nullptr);
  program_channel = ends[0];
}

}  // namespace

// The program hands the service's address as the initialization data; a web
// process started without it (or with nonsense) knows no service.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  auto* service_address = const_cast<GVariant*>(data);
  std::optional<mirvo::ServiceOrigin> service;
  if (service_address && g_variant_is_of_type(service_address, G_VARIANT_TYPE_STRING))
    service = mirvo::ServiceOrigin::of(g_variant_get_string(service_address, nullptr));
  guard_realms(extension, std::move(service));
  open_program_channel(extension);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
