#include "shell/gtk/process.hpp"

#include <glib.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace mirvo::gtk {
namespace {

// /proc/self/exe names a replaced or removed binary with this suffix (an
// upgrade installed while we run); the path is still the one to start next time.
constexpr std::string_view deleted_suffix = " (deleted)";

void* run_work(void* data) {
  (*static_cast<std::function<void()>*>(data))();
  return nullptr;
}

}  // namespace

shell::Result<> run_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  if (status == 0) status = pthread_create(&thread, &attributes, run_work, &work);
  pthread_attr_destroy(&attributes);
  if (status != 0) return std::unexpected(shell::Error{std::strerror(status)});
  pthread_join(thread, nullptr);
  return {};
}

std::string current_directory() {
  std::unique_ptr<gchar, decltype(&g_free)> directory(g_get_current_dir(), &g_free);
  return directory.get();
}

shell::Result<std::string> executable_path() {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length < 0) return std::unexpected(shell::Error{std::string("/proc/self/exe: ") + std::strerror(errno)});
  // readlink truncates silently; a full buffer may be a cut-off path.
  if (static_cast<std::size_t>(length) == sizeof buffer)
    return std::unexpected(shell::Error{"/proc/self/exe: the path is too long"});
  std::string path(buffer, static_cast<std::size_t>(length));
  if (path.ends_with(deleted_suffix)) path.resize(path.size() - deleted_suffix.size());
  return path;
}

std::string display_name() {
  if (const char* display = g_getenv("DISPLAY")) return std::string("DISPLAY=") + display;
  if (const char* wayland = g_getenv("WAYLAND_DISPLAY")) return std::string("WAYLAND_DISPLAY=") + wayland;
  return "no DISPLAY or WAYLAND_DISPLAY";
}

void fail_fast(std::string_view message) {
  // Like the Windows fail-fast: no clean-up, no atexit handlers; the process
  // ends by SIGABRT so that a crash reporter sees it.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace mirvo::gtk
