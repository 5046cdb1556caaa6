#include "shell/gtk/autostart_entry.hpp"

#include <errno.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstring>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {
namespace {

constexpr char group[] = "Desktop Entry";

class AutostartEntry final : public shell::StartWithSystem {
 public:
  AutostartEntry(std::string folder, std::string identifier, shell::StartupEntry entry)
      : folder_(std::move(folder)),
        path_(folder_ + "/" + identifier + ".desktop"),
        identifier_(std::move(identifier)),
        entry_(std::move(entry)) {}

  shell::StartOccasion occasion() const override { return shell::StartOccasion::session_log_in; }

  std::expected<bool, std::string> is_enabled() override {
    if (!g_file_test(path_.c_str(), G_FILE_TEST_EXISTS)) return false;
    GKeyFilePtr file(g_key_file_new());
    ErrorSlot error;
    if (!g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_NONE, error.out()))
      return std::unexpected(error.message());
    // A desktop may switch an entry off without deleting it: GNOME writes
    // X-GNOME-Autostart-enabled=false, others Hidden=true.
    if (flag(file.get(), "Hidden", false)) return false;
    if (!flag(file.get(), "X-GNOME-Autostart-enabled", true)) return false;
    return true;
  }

  std::expected<void, std::string> enable() override {
    if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0)
      return std::unexpected(std::string("cannot create ") + folder_ + ": " + g_strerror(errno));
    GKeyFilePtr file(g_key_file_new());
    g_key_file_set_string(file.get(), group, "Type", "Application");
    g_key_file_set_string(file.get(), group, "Name", entry_.app_name.c_str());
    g_key_file_set_string(file.get(), group, "Exec", exec_line(entry_).c_str());
    g_key_file_set_string(file.get(), group, "Icon", identifier_.c_str());
    g_key_file_set_string(file.get(), group, "X-GNOME-Autostart-enabled", "true");
    gsize length = 0;
    GCharPtr data(g_key_file_to_data(file.get(), &length, nullptr));
    ErrorSlot error;
    // g_file_set_contents writes a temporary file and renames it over the entry.
    if (!g_file_set_contents(path_.c_str(), data.get(), static_cast<gssize>(length), error.out()))
      return std::unexpected(error.message());
    return {};
  }

  std::expected<void, std::string> disable() override {
    if (g_unlink(path_.c_str()) != 0 && errno != ENOENT)
      return std::unexpected(std::string("cannot remove ") + path_ + ": " + g_strerror(errno));
    return {};
  }

 private:
  static bool flag(GKeyFile* file, const char* key, bool fallback) {
    ErrorSlot error;
    gboolean value = g_key_file_get_boolean(file, group, key, error.out());
    return error ? fallback : value != FALSE;
  }

  std::string folder_;
  std::string path_;
  std::string identifier_;
  shell::StartupEntry entry_;
};

}  // namespace

std::string quote_exec_argument(std::string_view argument, Quoting quoting) {
  constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string escaped_percent;
  for (char c : argument) {
    escaped_percent += c;
    // A literal percent sign is written twice, or it would be read as a field code.
    if (c == '%') escaped_percent += '%';
  }
  bool needs_quotes =
      quoting == Quoting::always || argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
  if (!needs_quotes) return escaped_percent;
  std::string quoted = "\"";
  for (char c : escaped_percent) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string exec_line(const shell::StartupEntry& entry) {
  // The executable is always quoted so that a path with spaces keeps working
  // if it is edited by hand later.
  std::string line = quote_exec_argument(entry.app_path, Quoting::always);
  for (const auto& argument : entry.args) {
    line += ' ';
    line += quote_exec_argument(argument);
  }
  return line;
}

std::unique_ptr<shell::StartWithSystem> make_autostart_entry(std::string autostart_folder,
                                                             std::string identifier,
                                                             shell::StartupEntry entry) {
  return std::make_unique<AutostartEntry>(std::move(autostart_folder), std::move(identifier), std::move(entry));
}

}  // namespace mirvo::gtk
