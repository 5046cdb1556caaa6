#include "shell/gtk/key_file_settings.hpp"

#include <errno.h>
#include <glib/gstdio.h>

#include <cstdio>

namespace mirvo::gtk {
namespace {

constexpr char group[] = "Mirvo";

}  // namespace

struct KeyFileSettings::Write {
  std::string folder;
  std::string path;
  std::string contents;
};

KeyFileSettings::KeyFileSettings(std::string folder, std::string file_name)
    : folder_(std::move(folder)), path_(folder_ + "/" + file_name), values_(g_key_file_new()) {
  if (!g_key_file_load_from_file(values_.get(), path_.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr))
    values_.reset(g_key_file_new());
  // One thread, not exclusive: it comes and goes with the work, and the queue
  // keeps the writes in order.
  writer_ = g_thread_pool_new(&KeyFileSettings::perform, nullptr, 1, FALSE, nullptr);
}

KeyFileSettings::~KeyFileSettings() { g_thread_pool_free(writer_, FALSE, TRUE); }

std::optional<std::string> KeyFileSettings::read(std::string_view name) {
  GCharPtr value(g_key_file_get_string(values_.get(), group, std::string(name).c_str(), nullptr));
  if (!value) return std::nullopt;
  return std::string(value.get());
}

void KeyFileSettings::write(std::string_view name, std::string value) {
  g_key_file_set_string(values_.get(), group, std::string(name).c_str(), value.c_str());
  gsize length = 0;
  GCharPtr data(g_key_file_to_data(values_.get(), &length, nullptr));
  g_thread_pool_push(writer_, new Write{folder_, path_, std::string(data.get(), length)}, nullptr);
}

void KeyFileSettings::perform(gpointer data, gpointer) {
  std::unique_ptr<Write> write(static_cast<Write*>(data));
  ErrorSlot error;
  // g_file_set_contents writes a temporary file and renames it over the old
  // one, so a reader never sees half a file.
  if (g_mkdir_with_parents(write->folder.c_str(), 0700) != 0) {
    std::fprintf(stderr, "Mirvo: cannot create %s: %s\n", write->folder.c_str(), g_strerror(errno));
  } else if (!g_file_set_contents(write->path.c_str(), write->contents.data(),
                                  static_cast<gssize>(write->contents.size()), error.out())) {
    std::fprintf(stderr, "Mirvo: cannot save %s: %s\n", write->path.c_str(), error.message().c_str());
  }
}

}  // namespace mirvo::gtk
