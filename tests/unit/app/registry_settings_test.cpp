#include "app/registry_settings.hpp"

#include <gtest/gtest.h>

#include "app/memory_registry.hpp"

namespace mirvo {
namespace {

using namespace shell;
using testing::MemoryRegistry;

TEST(RegistrySettings, WritesTerminatedTextUnderTheCurrentUserAndReadsItBack) {
  MemoryRegistry registry;
  auto settings = make_registry_settings(registry);
  EXPECT_EQ(settings->read("MainWindow"), std::nullopt);
  settings->write("MainWindow", "width=900 Ж");
  const RegistryValue* stored = registry.get(RootKey::current_user, "Software\\Tovrel\\Mirvo", "MainWindow");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->type, reg_sz);
  EXPECT_EQ(stored->data, (std::vector<std::uint8_t>{'w', 0, 'i', 0, 'd', 0, 't', 0, 'h', 0, '=', 0, '9', 0, '0', 0,
                                                     '0', 0, ' ', 0, 0x16, 0x04, 0, 0}));
  EXPECT_EQ(settings->read("MainWindow"), "width=900 Ж");
}

TEST(RegistrySettings, ValuesThatAreNotTextReadAsAbsent) {
  struct Case {
    const char* name;
    RegistryValue value;
  };
  const Case cases[] = {
      {"a number", {reg_dword, {1, 0, 0, 0}}},
      {"bytes", {reg_binary, {'w', 0, 'x', 0}}},
      {"an odd byte count", {reg_sz, {'w', 0, 'x'}}},
      {"an unpaired surrogate", {reg_sz, {0x00, 0xD8, 'x', 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    registry.set(RootKey::current_user, settings_key_path, "MainWindow", c.value);
    EXPECT_EQ(make_registry_settings(registry)->read("MainWindow"), std::nullopt) << c.name;
  }
}

TEST(RegistrySettings, RefusedAccessLosesTheWriteQuietly) {
  MemoryRegistry registry;
  registry.deny_all(RootKey::current_user, settings_key_path);
  auto settings = make_registry_settings(registry);
  settings->write("MainWindow", "width=900");
  EXPECT_EQ(settings->read("MainWindow"), std::nullopt);
}

}  // namespace
}  // namespace mirvo
