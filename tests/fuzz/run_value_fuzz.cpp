// The Run-value reader behind start with system on Windows, over registry
// contents of any shape: it says "on" only for a readable Run entry that no
// approval marker switches off, and "off" once the entry is removed.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/start_with_system.hpp"
#include "app/memory_registry.hpp"
#include "check.hpp"
#include "shell/utf.hpp"

namespace {

using mirvo::fuzz::check;
using mirvo::shell::RootKey;

// The value name the setting reads and writes; fill_root also stores entries under "Other", which
// must never count as ours.
constexpr char app_name[] = "Mirvo";

// What the random contents of one root predict about the reader; the checks use these only as
// necessary conditions for "on" and for an answer, not as the exact result.
struct Fill {
  bool run_value_readable = false;  // a text value that decodes
  bool run_value_garbage = false;   // our value, but not text or not decodable
  bool switched_off = false;        // an approval marker with a time stamp
  bool denied = false;
};

// Rebuilds the text as little-endian UTF-16, so bytes 0x41 0x00 give u'A'; an odd last byte is
// skipped by the i + 1 bound and trailing NULs are dropped before decoding.
bool readable_text(const mirvo::shell::RegistryValue& value) {
  // Only the two string types can be readable; any other type under app_name counts as garbage.
  if (value.type != mirvo::shell::reg_sz && value.type != mirvo::shell::reg_expand_sz) return false;
  std::u16string units;
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    units += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
  }
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  return mirvo::shell::utf16_to_utf8(units).has_value();
}

// A value of random type and up to 40 random data bytes, which may be fewer if the input runs out.
mirvo::shell::RegistryValue make_value(FuzzedDataProvider& input) {
  mirvo::shell::RegistryValue value;
  value.type = input.ConsumeIntegralInRange<std::uint32_t>(0, 5);
  const auto bytes = input.ConsumeIntegralInRange<std::size_t>(0, 40);
  value.data = input.ConsumeBytes<std::uint8_t>(bytes);
  return value;
}

// Each bit of one random byte picks a part: 1 adds the Run key, 2 stores a Run value (16 names it
// app_name), 4 adds the approval key, 8 stores an approval value (32 names it app_name), 64 denies
// one key (128 picks Run over approval). So shape 18 stores a value under app_name without adding
// the key first.
Fill fill_root(FuzzedDataProvider& input, mirvo::testing::MemoryRegistry& registry, RootKey root) {
  Fill fill;
  const auto shape = input.ConsumeIntegral<std::uint8_t>();
  if (shape & 1) registry.add_key(root, mirvo::run_key_path);
  if (shape & 2) {
    const auto value = make_value(input);
    fill.run_value_readable = readable_text(value);
    registry.set(root, mirvo::run_key_path, (shape & 16) ? app_name : "Other", value);
    // A readable value under "Other" says nothing about our entry, so the flag is cleared after
    // the fact.
    if (!(shape & 16)) fill.run_value_readable = false;
    fill.run_value_garbage = (shape & 16) && !fill.run_value_readable;
  }
  if (shape & 4) registry.add_key(root, mirvo::approval_key_path);
  if (shape & 8) {
    const auto value = make_value(input);
    // The last 8 data bytes act as the time stamp: any nonzero byte among them marks the entry
    // switched off, and fewer than 8 bytes never do.
    fill.switched_off = value.data.size() >= 8 &&
                        std::any_of(value.data.end() - 8, value.data.end(), [](std::uint8_t b) { return b != 0; });
    registry.set(root, mirvo::approval_key_path, (shape & 32) ? app_name : "Other", value);
    if (!(shape & 32)) fill.switched_off = false;
  }
  if (shape & 64) {
    registry.deny_all(root, (shape & 128) ? mirvo::run_key_path : mirvo::approval_key_path);
    fill.denied = true;
  }
  return fill;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  mirvo::testing::MemoryRegistry registry;
  // Both roots draw from one input stream in order, machine first, so the user root gets whatever
  // bytes remain.
  const Fill machine = fill_root(input, registry, RootKey::local_machine);
  const Fill user = fill_root(input, registry, RootKey::current_user);
  const auto setting = mirvo::make_registry_start_with_system(
      registry, {.app_name = app_name, .app_path = "C:\\Program Files\\Mirvo\\mirvo.exe", .args = {}});

  const auto enabled = setting->is_enabled();
  if (enabled && *enabled) {
    check(machine.run_value_readable || user.run_value_readable, "on only with a readable Run entry");
    check(!machine.switched_off && !user.switched_off, "on only when no approval marker switches it off");
  }
  // Every failure text must end in ")", the form the system's error is given in.
  if (!enabled) check(enabled.error().ends_with(")"), "a failure names the system's error", enabled.error());

  // Only when neither root denies access must the reader give an answer, and then only if no entry
  // under our name is garbage.
  if (!machine.denied && !user.denied) {
    if (!machine.run_value_garbage && !user.run_value_garbage) {
      check(enabled.has_value(), "a registry that lets us read sound values gives an answer",
            enabled ? "" : enabled.error());
    }
    // Removing must work on both roots: the reread must say off even where the machine root held a
    // readable entry.
    check(setting->disable().has_value(), "removing the entry succeeds when allowed");
    const auto after = setting->is_enabled();
    check(after && !*after, "after removing the entry it is off");
  }
  return 0;
}
