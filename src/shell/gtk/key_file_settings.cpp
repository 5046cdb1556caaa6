#include "shell/gtk/key_file_settings.hpp"

#include <errno.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <string_view>

namespace mirvo::gtk {
namespace {

constexpr char group[] = "Mirvo";
constexpr char unreadable_suffix[] = ".unreadable";

bool is_blank_or_comment(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == '#';
}

// A line meant to open a group, readable or not: `[name]`, or a `[` with no
// `=` that lost its closing bracket. `[x]=1` is a broken key instead.
bool is_group_header(std::string_view line) {
  const auto last = line.find_last_not_of(" \t\r");
  return line.front() == '[' && (line[last] == ']' || line.find('=') == std::string_view::npos);
}

// What GKeyFile accepts of `text`, each line judged alone under the group it
// stands in: one line that is not `key=value` (or a value that is not UTF-8)
// must not cost every other setting its value. Keys below a broken group
// header belong to no known group and are lost with it. `lost` counts the
// lines left out.
GKeyFilePtr read_what_can_be_read(std::string_view text, int& lost) {
  GKeyFilePtr values(g_key_file_new());
  std::string current_group;
  lost = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (is_blank_or_comment(line)) continue;

    GKeyFilePtr single(g_key_file_new());
    if (is_group_header(line)) {
      const std::string header = std::string(line) + "\n";
      current_group.clear();
      if (g_key_file_load_from_data(single.get(), header.data(), header.size(), G_KEY_FILE_NONE, nullptr)) {
        GCharPtr name(g_key_file_get_start_group(single.get()));
        current_group = name.get();
      } else {
        ++lost;
      }
      continue;
    }
    const std::string pair = "[" + current_group + "]\n" + std::string(line) + "\n";
    if (current_group.empty() ||
        !g_key_file_load_from_data(single.get(), pair.data(), pair.size(), G_KEY_FILE_NONE, nullptr)) {
      ++lost;
      continue;
    }
    GStrvPtr keys(g_key_file_get_keys(single.get(), current_group.c_str(), nullptr, nullptr));
    for (gchar** key = keys.get(); key && *key; ++key) {
      GCharPtr value(g_key_file_get_value(single.get(), current_group.c_str(), *key, nullptr));
      if (value) g_key_file_set_value(values.get(), current_group.c_str(), *key, value.get());
    }
  }
  return values;
}

}  // namespace

struct KeyFileSettings::Write {
  std::string folder;
  std::string path;
  std::string contents;
};

KeyFileSettings::KeyFileSettings(std::string folder, std::string file_name)
    : folder_(std::move(folder)), path_(folder_ + "/" + file_name), values_(g_key_file_new()) {
  gchar* raw = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (g_file_get_contents(path_.c_str(), &raw, &length, &error)) {
    GCharPtr contents(raw);
    if (!g_key_file_load_from_data(values_.get(), contents.get(), length, G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
      values_ = read_what_can_be_read(std::string_view(contents.get(), length), lines_lost_);
      unreadable_on_disk_ = true;
    }
  } else {
    GErrorPtr owned(error);
    // A file that is there but cannot be read is not ours to replace blindly.
    unreadable_on_disk_ = !g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
  }
  // One thread, not exclusive: it comes and goes with the work, and the queue
  // keeps the writes in order.
  writer_ = g_thread_pool_new(&KeyFileSettings::perform, this, 1, FALSE, nullptr);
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

bool KeyFileSettings::keep_unreadable_aside() {
  if (!unreadable_on_disk_) return true;
  const std::string aside = path_ + unreadable_suffix;
  // A rename keeps the exact bytes and replaces an older copy in one step.
  if (g_rename(path_.c_str(), aside.c_str()) == 0) {
    const std::string lost = lines_lost_ > 0 ? " (" + std::to_string(lines_lost_) + " lines lost)" : "";
    std::fprintf(stderr, "Mirvo: %s could not be read in full%s; the original is kept as %s\n", path_.c_str(),
                 lost.c_str(), aside.c_str());
  } else if (const int failure = errno; failure != ENOENT) {
    std::fprintf(stderr, "Mirvo: %s could not be read and cannot be kept as %s (%s); it is left as it is\n",
                 path_.c_str(), aside.c_str(), g_strerror(failure));
    return false;
  }
  unreadable_on_disk_ = false;
  return true;
}

void KeyFileSettings::perform(gpointer data, gpointer settings) {
  std::unique_ptr<Write> write(static_cast<Write*>(data));
  ErrorSlot error;
  // g_file_set_contents writes a temporary file and renames it over the old
  // one, so a reader never sees half a file.
  if (g_mkdir_with_parents(write->folder.c_str(), 0700) != 0) {
    std::fprintf(stderr, "Mirvo: cannot create %s: %s\n", write->folder.c_str(), g_strerror(errno));
  } else if (!static_cast<KeyFileSettings*>(settings)->keep_unreadable_aside()) {
    // Losing this value is better than losing the file it would replace.
  } else if (!g_file_set_contents(write->path.c_str(), write->contents.data(),
                                  static_cast<gssize>(write->contents.size()), error.out())) {
    std::fprintf(stderr, "Mirvo: cannot save %s: %s\n", write->path.c_str(), error.message().c_str());
  }
}

}  // namespace mirvo::gtk
