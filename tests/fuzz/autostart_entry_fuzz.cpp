// The XDG autostart entry reader over key files of any content: it reads the
// file it finds without harm, says "on" only for a loadable entry that no
// desktop switch turns off, and an entry it writes itself reads back as on.
#include <glib.h>
#include <glib/gstdio.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.hpp"
#include "shell/gtk/autostart_entry.hpp"

namespace {

using mirvo::fuzz::check;

constexpr char identifier[] = "ru.tovrel.mirvo";
std::string folder;

std::string entry_path() { return folder + "/" + identifier + ".desktop"; }

// Whether a desktop reading the same file would take it as switched off.
bool switched_off(GKeyFile* file) {
  GError* error = nullptr;
  const bool hidden = g_key_file_get_boolean(file, "Desktop Entry", "Hidden", &error);
  if (error) g_clear_error(&error);
  else if (hidden) return true;
  const bool enabled = g_key_file_get_boolean(file, "Desktop Entry", "X-GNOME-Autostart-enabled", &error);
  if (error) {
    g_clear_error(&error);
    return false;
  }
  return !enabled;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A folder in memory: every input is written to disk and read back.
  const char* base = g_file_test("/dev/shm", G_FILE_TEST_IS_DIR) ? "/dev/shm" : g_get_tmp_dir();
  std::string pattern = std::string(base) + "/mirvo-autostart-fuzz-XXXXXX";
  check(g_mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
  folder = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = entry_path();
  check(g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(data), static_cast<gssize>(size), nullptr),
        "the entry can be written");
  // The program must exist: GIO does not load an entry whose command it cannot find.
  auto entry = mirvo::gtk::make_autostart_entry(
      folder, identifier, {.app_name = "Mirvo", .app_path = "/bin/sh", .args = {"--minimized"}});

  const auto enabled = entry->is_enabled();
  GKeyFile* file = g_key_file_new();
  const bool loads = g_key_file_load_from_data(file, reinterpret_cast<const char*>(data), size, G_KEY_FILE_NONE, nullptr);
  check(enabled.has_value() == loads, "an entry is read exactly when it is a key file");
  if (loads) check(*enabled == !switched_off(file), "on unless the entry is switched off");
  g_key_file_free(file);

  check(entry->enable().has_value(), "the entry can be written over");
  const auto rewritten = entry->is_enabled();
  check(rewritten && *rewritten, "an entry written by us reads as on");
  check(entry->disable().has_value(), "the entry can be removed");
  const auto removed = entry->is_enabled();
  check(removed && !*removed, "a removed entry reads as off");
  return 0;
}
