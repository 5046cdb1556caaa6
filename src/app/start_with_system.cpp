/*
 * Starts the program at log-on through a value named after the application in the Windows Run key.
 * The machine-wide hive is tried first, and the per-user hive is used when the machine's is
 * denied. is_enabled counts the entry as on when either Run key holds a readable text value and
 * neither hive's approval value ends in a non-zero stamp. enable writes the quoted command line
 * and, where the approval key exists, the "on" marker. disable deletes the value from both hives.
 * Registry failures come back as text made of the system's message and the numeric code.
 */
#include "app/start_with_system.hpp"

#include <algorithm>

#include "shell/utf.hpp"

namespace mirvo {

using namespace shell;

namespace {

// The shell's start-up manager marks an entry switched off with a non-zero
// timestamp in the last 8 bytes; flag word 2 and a zero time mean "on".
const std::vector<std::uint8_t> approved_marker{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Every approval check walks both hives, the machine's first.
constexpr RootKey roots_in_order[] = {RootKey::local_machine, RootKey::current_user};

template <class T>
using Status = std::expected<T, HResult>;

// Encodes text as REG_SZ data, UTF-16 little-endian code units and a two-byte terminator: "ab"
// becomes 61 00 62 00 00 00.
std::vector<std::uint8_t> registry_text(std::string_view text) {
  const std::u16string units = shell::utf8_to_utf16(text);
  std::vector<std::uint8_t> bytes;
  bytes.reserve((units.size() + 1) * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

class RegistryStartWithSystem final : public shell::StartWithSystem {
 public:
  RegistryStartWithSystem(Registry& registry, shell::StartupEntry entry)
      : registry_(registry), entry_(std::move(entry)) {}

  shell::StartOccasion occasion() const override { return shell::StartOccasion::windows_start; }

  std::expected<bool, std::string> is_enabled() override {
    auto in_machine = run_value_present(RootKey::local_machine);
    // A read error in either hive makes the query an error, not "off".
    if (!in_machine) return error(in_machine.error());
    if (!*in_machine) {
      auto in_user = run_value_present(RootKey::current_user);
      if (!in_user) return error(in_user.error());
      // No Run value in either hive means off, and the approvals are not read.
      if (!*in_user) return false;
    }
    for (RootKey root : roots_in_order) {
      auto ok = approved(root);
      if (!ok) return error(ok.error());
      // Approval is read in both hives, whichever one holds the Run value, and one marked off
      // makes the whole entry off.
      if (!*ok) return false;
    }
    return true;
  }

  std::expected<void, std::string> enable() override {
    HResult status = write(RootKey::local_machine);
    // Only access denied falls back to the user's hive; any other machine error is returned as it
    // is.
    if (status == e_access_denied) status = write(RootKey::current_user);
    return result(status);
  }

  std::expected<void, std::string> disable() override {
    HResult status = remove(RootKey::local_machine);
    // A machine-wide removal that succeeded or was denied still goes on to the user's hive, so a
    // value in either hive is deleted; any other error stops here.
    if (status != s_ok && status != e_access_denied) return result(status);
    return result(remove(RootKey::current_user));
  }

 private:
  std::unexpected<std::string> error(HResult code) {
    // The text is the system's message followed by " (os error N)", with N the code in decimal.
    return std::unexpected(registry_.message(code) + " (os error " + std::to_string(code) + ")");
  }

  std::expected<void, std::string> result(HResult code) {
    if (code == s_ok) return {};
    return error(code);
  }

  Status<bool> run_value_present(RootKey root) {
    auto key = registry_.open_key(root, run_key_path, key_read);
    // A missing key or value means absent, not an error.
    if (!key) return key.error() == e_file_not_found ? Status<bool>(false) : std::unexpected(key.error());
    auto value = (*key)->query_value(entry_.app_name);
    if (!value) return value.error() == e_file_not_found ? Status<bool>(false) : std::unexpected(value.error());
    // Plain and expandable strings both count; any other type is reported as invalid data.
    if (value->type != reg_sz && value->type != reg_expand_sz) return std::unexpected(e_invalid_data);

    std::u16string units;
    // The loop reads whole pairs only, so an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
      units += static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
    }
    while (!units.empty() && units.back() == u'\0') units.pop_back();
    // The text is decoded only to reject garbage; it is not compared with our
    // command line, so an entry written by an older build still counts.
    if (!shell::utf16_to_utf8(units)) return std::unexpected(e_no_unicode_translation);
    return true;
  }

  Status<bool> approved(RootKey root) {
    auto key = registry_.open_key(root, approval_key_path, key_read);
    // With no approval key or value the shell has never switched the entry off, so it counts as
    // approved.
    if (!key) return key.error() == e_file_not_found ? Status<bool>(true) : std::unexpected(key.error());
    auto value = (*key)->query_value(entry_.app_name);
    if (!value) return value.error() == e_file_not_found ? Status<bool>(true) : std::unexpected(value.error());
    const auto& data = value->data;
    // Data too short to hold the stamp counts as approved.
    if (data.size() < 8) return true;
    // Approved only when the last 8 bytes are all zero; the bytes before them are not looked at.
    return std::all_of(data.end() - 8, data.end(), [](std::uint8_t b) { return b == 0; });
  }

  // The executable path is quoted: unquoted, a path with spaces would let
  // Windows run "C:\Program.exe" at log-on.
  std::string command_line() const {
    std::string text = "\"" + entry_.app_path + "\"";
    for (const auto& arg : entry_.args) text += " " + arg;
    return text;
  }

  HResult write(RootKey root) {
    {
      auto run_key = registry_.create_key(root, run_key_path, key_read | key_write);
      if (!run_key) return run_key.error();
      // set_value replaces a value that is already there, so enabling rewrites an older command
      // line with the current one.
      if (HResult status = (*run_key)->set_value(entry_.app_name, reg_sz, registry_text(command_line())); status != s_ok) {
        return status;
      }
    }
    auto approval_key = registry_.open_key(root, approval_key_path, key_write);
    // With no approval key the Run value alone turns the entry on, so this counts as success.
    if (!approval_key) return approval_key.error() == e_file_not_found ? s_ok : approval_key.error();
    return (*approval_key)->set_value(entry_.app_name, reg_binary, approved_marker);
  }

  HResult remove(RootKey root) {
    auto run_key = registry_.open_key(root, run_key_path, key_write);
    if (!run_key) return run_key.error() == e_file_not_found ? s_ok : run_key.error();
    const HResult status = (*run_key)->delete_value(entry_.app_name);
    // Deleting a value that is already gone counts as success, so disabling twice does no harm.
    return status == e_file_not_found ? s_ok : status;
  }

  Registry& registry_;
  const shell::StartupEntry entry_;
};

}  // namespace

std::unique_ptr<shell::StartWithSystem> make_registry_start_with_system(Registry& registry,
                                                                        shell::StartupEntry entry) {
  return std::make_unique<RegistryStartWithSystem>(registry, std::move(entry));
}

}  // namespace mirvo
