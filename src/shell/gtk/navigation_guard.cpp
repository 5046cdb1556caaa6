/*
 * Finds the web-process extension beside the running executable and points the web context at it,
 * handing over the service origin as its startup data. It then waits for each web process to send
 * its end of a socket as a user message. Each end becomes a GuardChannel whose judge answers only
 * for this view's page id. Channels stay in channels_ until their end callback erases them, so
 * guarded() is true only while at least one web process's channel is held.
 */
#include "shell/gtk/navigation_guard.hpp"

#include <cstdio>

#include <gio/gunixfdlist.h>

#include "shell/gtk/navigation_guard/wire.hpp"

namespace mirvo::gtk {
namespace wire = navigation_guard;

std::optional<std::string> navigation_guard_folder() {
  // /proc/self/exe names the file actually running, so the folders below follow the real
  // executable even when it was started through a link; failing to read it (no /proc) means no
  // guard.
  GCharPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return std::nullopt;
  GCharPtr folder(g_path_get_dirname(executable.get()));
  // The folders are fixed relative to the executable, never searched for, so
  // no other library can stand in for the guard.
  for (const char* relative : {MIRVO_GUARD_FOLDER_INSTALLED, MIRVO_GUARD_FOLDER_BUILD_TREE}) {
    GCharPtr candidate(g_build_filename(folder.get(), relative, nullptr));
    GCharPtr library(g_build_filename(candidate.get(), MIRVO_GUARD_FILE_NAME, nullptr));
    // The installed folder is tried before the build-tree one, and the first folder that holds the
    // library as a regular file wins.
    if (g_file_test(library.get(), G_FILE_TEST_IS_REGULAR)) {
      // The folder, not the library file, is canonicalized and returned, because WebKit is given a
      // directory to load extensions from.
      GCharPtr canonical(g_canonicalize_filename(candidate.get(), nullptr));
      return std::string(canonical.get());
    }
  }
  return std::nullopt;
}

void load_navigation_guard(WebKitWebContext* context, const std::string& service_origin) {
  if (auto folder = navigation_guard_folder()) {
    // Each web process of this context receives the origin as a string in
    // webkit_web_extension_initialize_with_user_data.
    webkit_web_context_set_web_extensions_directory(context, folder->c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(context,
                                                                   g_variant_new_string(service_origin.c_str()));
    return;
  }
  // Nothing is set on the context in this case; the warning is all that happens here.
  std::fprintf(stderr, "Mirvo: %s is missing beside the program; only the service's own pages will load in the window\n",
               MIRVO_GUARD_FILE_NAME);
}

NavigationGuardChannels::NavigationGuardChannels(WebKitWebView* view, Judge judge)
    : view_(view), judge_(std::move(judge)) {
  WebKitWebContext* context = webkit_web_view_get_context(view);
  // Connected on the context rather than the view, so channel messages from every web process of
  // the context arrive here.
  user_message_ = SignalConnection(
      context, g_signal_connect(context, "user-message-received", G_CALLBACK(&NavigationGuardChannels::on_user_message), this));
}

gboolean NavigationGuardChannels::on_user_message(WebKitWebContext*, WebKitUserMessage* message, gpointer data) {
  // FALSE leaves messages of any other name to other handlers of the same signal.
  if (g_strcmp0(webkit_user_message_get_name(message), wire::channel_message) != 0) return FALSE;
  auto* self = static_cast<NavigationGuardChannels*>(data);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  // A channel message without exactly one descriptor is swallowed and adds no channel.
  if (!fds || g_unix_fd_list_get_length(fds) != 1) return TRUE;
  UniqueFd fd(g_unix_fd_list_get(fds, 0, nullptr));  // a duplicate of our own
  if (!fd) return TRUE;
  // The judge runs per query; a query for any other page id is refused without calling judge_.
  auto judge = [self](std::uint64_t page_id, wire::Kind kind, const std::string& address) {
    // Only this view's top-level document is ruled here; the program has no
    // other view, so a page it does not know gets nothing.
    return page_id == webkit_web_view_get_page_id(self->view_) && self->judge_(address.c_str(), kind);
  };
  // Erasing matches by pointer identity, so only the channel that ended is dropped; a clean end is
  // removed silently, a cut_off one is logged first.
  auto ended = [self](GuardChannel& channel, GuardChannel::End end) {
    if (end == GuardChannel::End::cut_off)
      std::fprintf(stderr, "Mirvo: a web process sent its navigation guard's channel nonsense or stopped half-way; "
                           "it is cut off and its top-level loads are refused\n");
    std::erase_if(self->channels_, [&](const auto& held) { return held.get() == &channel; });
  };
  // A new channel is added beside any existing ones, one per web process that reported in.
  self->channels_.push_back(std::make_unique<GuardChannel>(std::move(fd), std::move(judge), std::move(ended)));
  return TRUE;
}

}  // namespace mirvo::gtk
