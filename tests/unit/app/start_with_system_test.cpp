#include "app/start_with_system.hpp"

#include <gtest/gtest.h>

#include "app/memory_registry.hpp"

namespace mirvo {
namespace {

using namespace shell;

using testing::MemoryRegistry;
constexpr auto hklm = RootKey::local_machine;
constexpr auto hkcu = RootKey::current_user;

std::vector<std::uint8_t> utf16le(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

const std::vector<std::uint8_t> switched_off{3, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01};
const std::vector<std::uint8_t> approved{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class StartWithSystemTest : public ::testing::Test {
 protected:
  StartWithSystemTest() {
    // An unelevated user: the machine-wide keys can be read but not written.
    registry.deny_writes(hklm, run_key_path);
    registry.deny_writes(hklm, approval_key_path);
  }

  shell::StartWithSystem& facility() {
    if (!facility_) {
      facility_ = make_registry_start_with_system(
          registry, {.app_name = "Mirvo", .app_path = "C:\\Program Files\\Mirvo\\mirvo.exe", .args = {"--minimized"}});
    }
    return *facility_;
  }

  MemoryRegistry registry;
  std::unique_ptr<shell::StartWithSystem> facility_;
};

TEST_F(StartWithSystemTest, EnableWritesAQuotedPerUserEntryAndReadsBackEnabled) {
  EXPECT_EQ(facility().is_enabled(), false);
  ASSERT_TRUE(facility().enable());

  const RegistryValue* value = registry.get(hkcu, run_key_path, "Mirvo");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type, reg_sz);
  // Quoted, so that Windows cannot mistake C:\Program.exe for the program;
  // stored with its terminating NUL.
  auto expected = utf16le(u"\"C:\\Program Files\\Mirvo\\mirvo.exe\" --minimized");
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(value->data, expected);
  EXPECT_EQ(registry.get(hklm, run_key_path, "Mirvo"), nullptr);
  // Without an approval key none is created.
  EXPECT_FALSE(registry.has_key(hkcu, approval_key_path));
  EXPECT_EQ(facility().is_enabled(), true);
}

TEST_F(StartWithSystemTest, ElevatedEnableWritesOnlyTheMachineEntry) {
  MemoryRegistry elevated;
  auto facility = make_registry_start_with_system(elevated, {"Mirvo", "C:\\m.exe", {"--minimized"}});
  ASSERT_TRUE(facility->enable());
  EXPECT_NE(elevated.get(hklm, run_key_path, "Mirvo"), nullptr);
  EXPECT_FALSE(elevated.has_key(hkcu, run_key_path));
  EXPECT_EQ(facility->is_enabled(), true);
}

TEST_F(StartWithSystemTest, AnUnquotedEntryFromAnEarlierBuildStillCountsAsEnabled) {
  registry.set(hkcu, run_key_path, "Mirvo", {reg_expand_sz, utf16le(u"C:\\old path\\mirvo.exe --minimized\0\0")});
  EXPECT_EQ(facility().is_enabled(), true);
}

TEST_F(StartWithSystemTest, ApprovalMarkersDecide) {
  struct Case {
    const char* name;
    RootKey root;
    std::vector<std::uint8_t> marker;
    bool enabled;
  };
  const Case cases[] = {
      {"switched off per user", hkcu, switched_off, false},
      {"switched off per machine", hklm, switched_off, false},
      {"approved", hkcu, approved, true},
      {"shorter than 8 bytes", hkcu, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
      {"only the last 8 bytes count", hkcu, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    MemoryRegistry reg;
    reg.set(hkcu, run_key_path, "Mirvo", {reg_sz, utf16le(u"x\0")});
    reg.set(c.root, approval_key_path, "Mirvo", {reg_binary, c.marker});
    auto facility = make_registry_start_with_system(reg, {"Mirvo", "C:\\m.exe", {"--minimized"}});
    EXPECT_EQ(facility->is_enabled(), c.enabled) << c.name;
  }
}

TEST_F(StartWithSystemTest, EnableRewritesASwitchedOffMarker) {
  registry.set(hkcu, run_key_path, "Mirvo", {reg_sz, utf16le(u"x\0")});
  registry.set(hkcu, approval_key_path, "Mirvo", {reg_binary, switched_off});
  ASSERT_EQ(facility().is_enabled(), false);
  ASSERT_TRUE(facility().enable());
  EXPECT_EQ(registry.get(hkcu, approval_key_path, "Mirvo")->data, approved);
  EXPECT_EQ(registry.get(hkcu, approval_key_path, "Mirvo")->type, reg_binary);
  EXPECT_EQ(facility().is_enabled(), true);
}

TEST_F(StartWithSystemTest, ValuesOfTheWrongKindAreErrors) {
  registry.set(hkcu, run_key_path, "Mirvo", {reg_dword, {1, 0, 0, 0}});
  EXPECT_EQ(facility().is_enabled(), std::unexpected(std::string("The data is invalid. (os error -2147024883)")));
  // enable overwrites it with the proper text value.
  ASSERT_TRUE(facility().enable());
  EXPECT_EQ(registry.get(hkcu, run_key_path, "Mirvo")->type, reg_sz);
  EXPECT_EQ(facility().is_enabled(), true);

  registry.set(hkcu, run_key_path, "Mirvo", {reg_sz, {0x00, 0xD8, 0x41, 0x00}});  // a lone high surrogate
  EXPECT_EQ(facility().is_enabled(), std::unexpected(std::string("Error (os error -2147023783)")));
}

TEST_F(StartWithSystemTest, DisableRemovesTheEntryAndLeavesTheMarker) {
  EXPECT_TRUE(facility().disable());  // nothing anywhere: still a success
  registry.set(hkcu, run_key_path, "Mirvo", {reg_sz, utf16le(u"x\0")});
  registry.set(hkcu, approval_key_path, "Mirvo", {reg_binary, approved});
  ASSERT_TRUE(facility().disable());
  EXPECT_EQ(registry.get(hkcu, run_key_path, "Mirvo"), nullptr);
  EXPECT_NE(registry.get(hkcu, approval_key_path, "Mirvo"), nullptr);
  EXPECT_EQ(facility().is_enabled(), false);
}

TEST_F(StartWithSystemTest, AMachineEntryTheUserCannotDeleteStaysEnabled) {
  registry.set(hklm, run_key_path, "Mirvo", {reg_sz, utf16le(u"x\0")});
  EXPECT_TRUE(facility().disable());
  EXPECT_EQ(facility().is_enabled(), true);
}

TEST_F(StartWithSystemTest, AccessDeniedPerUserIsReportedWithTheSignedCode) {
  registry.deny_all(hkcu, run_key_path);
  const auto expected = std::unexpected(std::string("Access is denied. (os error -2147024891)"));
  EXPECT_EQ(facility().enable(), expected);
  EXPECT_EQ(facility().disable(), expected);
  EXPECT_EQ(facility().is_enabled(), expected);
}

}  // namespace
}  // namespace mirvo
