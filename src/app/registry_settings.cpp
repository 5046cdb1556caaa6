#include "app/registry_settings.hpp"

#include "shell/utf.hpp"

namespace mirvo {

using namespace shell;
namespace {

class RegistrySettings final : public shell::SettingsStore {
 public:
  explicit RegistrySettings(Registry& registry) : registry_(registry) {}

  std::optional<std::string> read(std::string_view name) override {
    auto key = registry_.open_key(RootKey::current_user, settings_key_path, key_read);
    if (!key) return std::nullopt;
    auto value = (*key)->query_value(name);
    if (!value || value->type != reg_sz || value->data.size() % 2 != 0) return std::nullopt;
    std::u16string units;
    for (std::size_t i = 0; i < value->data.size(); i += 2)
      units += static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
    // The stored terminator, and any a hand-made value carries.
    while (!units.empty() && units.back() == u'\0') units.pop_back();
    auto text = shell::utf16_to_utf8(units);
    if (!text) return std::nullopt;
    return std::move(*text);
  }

  void write(std::string_view name, std::string value) override {
    auto key = registry_.create_key(RootKey::current_user, settings_key_path, key_write);
    if (!key) return;
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : shell::utf8_to_utf16(value)) {
      bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    // A setting that cannot be saved leaves the old one: the next start
    // opens where the window stood before, which is no harm.
    (void)(*key)->set_value(name, reg_sz, bytes);
  }

 private:
  Registry& registry_;
};

}  // namespace

std::unique_ptr<shell::SettingsStore> make_registry_settings(Registry& registry) {
  return std::make_unique<RegistrySettings>(registry);
}

}  // namespace mirvo
