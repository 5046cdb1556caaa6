#include "shell/gtk/autostart_entry.hpp"

#include <errno.h>
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstring>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {
namespace {

constexpr char group[] = "Desktop Entry";

std::vector<std::string> command_of(const shell::StartupEntry& entry) {
  std::vector<std::string> command{entry.app_path};
  command.insert(command.end(), entry.args.begin(), entry.args.end());
  return command;
}

// What a desktop's session start would run for the entry, as GIO reads it:
// the Exec value with "%%" turned into "%" and split by the shell rules.
// Any other field code means the entry is not the one written here.
std::expected<std::vector<std::string>, std::string> command_run_by(GDesktopAppInfo* info) {
  const char* exec = g_app_info_get_commandline(G_APP_INFO(info));
  if (!exec) return std::unexpected(std::string("it has no command"));
  std::string expanded;
  for (const char* c = exec; *c; ++c) {
    if (*c == '%') {
      if (c[1] != '%') return std::unexpected(std::string("its command holds a field code"));
      ++c;
    }
    expanded += *c;
  }
  int count = 0;
  gchar** argv = nullptr;
  ErrorSlot error;
  if (!g_shell_parse_argv(expanded.c_str(), &count, &argv, error.out())) return std::unexpected(error.message());
  GStrvPtr owned(argv);
  return std::vector<std::string>(argv, argv + count);
}

// GIO skips an entry whose program it cannot find; session starters use the
// same reading, so an entry it refuses would never start the program.
std::expected<void, std::string> check_runs(GDesktopAppInfo* info, const shell::StartupEntry& entry) {
  const std::string subject = "the autostart entry for " + entry.app_path;
  if (!info) return std::unexpected(subject + " does not load as a desktop entry");
  auto command = command_run_by(info);
  if (!command) return std::unexpected(subject + " cannot be read back: " + command.error());
  if (*command != command_of(entry)) return std::unexpected(subject + " would run a different command");
  return {};
}

// Refuses what a desktop entry cannot carry before anything is written.
std::expected<void, std::string> check_carriable(const shell::StartupEntry& entry) {
  for (const auto& part : command_of(entry)) {
    if (!g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr))
      return std::unexpected("cannot start with the system: the executable path or an argument is not UTF-8");
  }
  // GIO looks the program up by the Exec value's first word before it turns
  // "%%" back into "%", so a doubled percent sign names a file that is not there.
  if (entry.app_path.find('%') != std::string::npos)
    return std::unexpected("cannot start with the system: an autostart entry cannot carry the '%' in " +
                           entry.app_path);
  return {};
}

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
    if (auto carriable = check_carriable(entry_); !carriable) return carriable;
    if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0)
      return std::unexpected(std::string("cannot create ") + folder_ + ": " + g_strerror(errno));
    GKeyFilePtr file(g_key_file_new());
    g_key_file_set_string(file.get(), group, "Type", "Application");
    g_key_file_set_string(file.get(), group, "Name", entry_.app_name.c_str());
    g_key_file_set_string(file.get(), group, "Exec", exec_line(entry_).c_str());
    g_key_file_set_string(file.get(), group, "Icon", identifier_.c_str());
    g_key_file_set_string(file.get(), group, "X-GNOME-Autostart-enabled", "true");
    if (auto runs = check_runs(adopt(g_desktop_app_info_new_from_keyfile(file.get())).get(), entry_); !runs)
      return runs;
    gsize length = 0;
    GCharPtr data(g_key_file_to_data(file.get(), &length, nullptr));
    ErrorSlot error;
    // g_file_set_contents writes a temporary file and renames it over the entry.
    if (!g_file_set_contents(path_.c_str(), data.get(), static_cast<gssize>(length), error.out()))
      return std::unexpected(error.message());
    // What is on disk is what the session reads: an entry that does not give
    // back the same command is taken away again, so the mark never shows a
    // start that would not happen.
    auto runs = check_runs(adopt(g_desktop_app_info_new_from_filename(path_.c_str())).get(), entry_);
    if (!runs) g_unlink(path_.c_str());
    return runs;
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
