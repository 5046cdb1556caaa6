#include "shell/gtk/navigation_guard.hpp"

#include <cstdio>

#include <gio/gunixfdlist.h>

#include "shell/gtk/navigation_guard/wire.hpp"

namespace mirvo::gtk {
namespace wire = navigation_guard;

std::optional<std::string> navigation_guard_folder() {
  GCharPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return std::nullopt;
  GCharPtr folder(g_path_get_dirname(executable.get()));
  // The folders are fixed relative to the executable, never searched for, so
  // no other library can stand in for the guard.
  for (const char* relative : {MIRVO_GUARD_FOLDER_INSTALLED, MIRVO_GUARD_FOLDER_BUILD_TREE}) {
    GCharPtr candidate(g_build_filename(folder.get(), relative, nullptr));
    GCharPtr library(g_build_filename(candidate.get(), MIRVO_GUARD_FILE_NAME, nullptr));
    if (g_file_test(library.get(), G_FILE_TEST_IS_REGULAR)) {
      GCharPtr canonical(g_canonicalize_filename(candidate.get(), nullptr));
      return std::string(canonical.get());
    }
  }
  return std::nullopt;
}

void load_navigation_guard(WebKitWebContext* context) {
  if (auto folder = navigation_guard_folder()) {
    webkit_web_context_set_web_extensions_directory(context, folder->c_str());
    return;
  }
  std::fprintf(stderr,
               "Mirvo: %s is missing beside the program; other sites are refused only once they answer, so they "
               "can receive the request first\n",
               MIRVO_GUARD_FILE_NAME);
}

struct NavigationGuardChannels::Channel {
  NavigationGuardChannels* owner;
  GObjectPtr<GSocket> socket;
  GSource* source = nullptr;
};

NavigationGuardChannels::NavigationGuardChannels(WebKitWebView* view, Judge judge)
    : view_(view), judge_(std::move(judge)) {
  WebKitWebContext* context = webkit_web_view_get_context(view);
  user_message_ = SignalConnection(
      context, g_signal_connect(context, "user-message-received", G_CALLBACK(&NavigationGuardChannels::on_user_message), this));
}

NavigationGuardChannels::~NavigationGuardChannels() {
  for (auto& channel : channels_) {
    g_source_destroy(channel->source);
    g_source_unref(channel->source);
  }
}

gboolean NavigationGuardChannels::on_user_message(WebKitWebContext*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), wire::channel_message) != 0) return FALSE;
  auto* self = static_cast<NavigationGuardChannels*>(data);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (!fds || g_unix_fd_list_get_length(fds) != 1) return TRUE;
  int fd = g_unix_fd_list_get(fds, 0, nullptr);  // a duplicate of our own
  if (fd < 0) return TRUE;
  GObjectPtr<GSocket> socket(g_socket_new_from_fd(fd, nullptr));
  if (!socket) {
    ::close(fd);
    return TRUE;
  }
  // The web process writes a whole query at once and waits for the answer, so
  // reading it to the end never waits long.
  g_socket_set_blocking(socket.get(), TRUE);
  auto channel = std::make_unique<Channel>(Channel{self, std::move(socket)});
  channel->source = g_socket_create_source(channel->socket.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
  g_source_set_callback(channel->source, G_SOURCE_FUNC(&NavigationGuardChannels::on_query), channel.get(), nullptr);
  g_source_attach(channel->source, nullptr);
  self->channels_.push_back(std::move(channel));
  return TRUE;
}

namespace {

bool receive_all(GSocket* socket, void* data, std::size_t size) {
  auto* bytes = static_cast<gchar*>(data);
  while (size > 0) {
    gssize got = g_socket_receive(socket, bytes, size, nullptr, nullptr);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

gboolean NavigationGuardChannels::on_query(GSocket*, GIOCondition, gpointer data) {
  auto* channel = static_cast<Channel*>(data);
  NavigationGuardChannels* self = channel->owner;
  wire::QueryHeader header{};
  std::string address;
  bool read = receive_all(channel->socket.get(), &header, sizeof header) &&
              header.address_length <= wire::longest_address;
  if (read) {
    address.resize(header.address_length);
    read = receive_all(channel->socket.get(), address.data(), address.size());
  }
  if (!read) {
    // The web process is gone (or wrote nonsense): its end of the socket closes.
    self->close(*channel);
    return G_SOURCE_REMOVE;
  }
  // Only this view's top-level document is ruled here; the program has no
  // other view, so a page it does not know gets nothing.
  bool ours = header.page_id == webkit_web_view_get_page_id(self->view_);
  const char answer = ours && self->judge_(address.c_str(), header.kind) ? wire::let_go : wire::refuse;
  if (g_socket_send(channel->socket.get(), &answer, 1, nullptr, nullptr) != 1) {
    self->close(*channel);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void NavigationGuardChannels::close(Channel& channel) {
  std::erase_if(channels_, [&](const std::unique_ptr<Channel>& held) {
    if (held.get() != &channel) return false;
    g_source_destroy(held->source);
    g_source_unref(held->source);
    return true;
  });
}

}  // namespace mirvo::gtk
