// A stand-in for the system's icu.dll, for the Wine tests of the URL parser
// (Wine ships no ICU). It exports the four UTS #46 functions that the parser
// looks up, with ICU's C signatures, and converts a handful of labels from a
// table, reporting the error bits ICU reports for them. That is enough to
// show that the parser finds and prefers the DLL, opens it with the URL
// settings, judges each error bit as a URL host should, and grows its buffer
// when asked to. Anything it does not know is "disallowed".
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::uint32_t url_options = 0x4 | 0x8 | 0x10 | 0x20;
constexpr std::int32_t illegal_argument = 1, buffer_overflow = 15;
constexpr std::uint32_t leading_hyphen = 0x8, trailing_hyphen = 0x10, hyphen_3_4 = 0x20, disallowed = 0x80,
                        contextj = 0x1000;

struct Info {
  std::int16_t size;
  std::int8_t is_transitional_different, reserved_b3;
  std::uint32_t errors;
  std::int32_t reserved_i2, reserved_i3;
};

struct Label {
  std::string_view unicode, ascii;
  std::uint32_t errors;
};

// UTF-8 in the table: ü, ß, U+2603, "a" U+200D "b".
constexpr Label labels[] = {
    {"\xC3\xBC", "xn--tda", 0},
    {"\xC3\x9F", "xn--zca", 0},
    {"\xE2\x98\x83", "xn--n3h", 0},
    {"-\xC3\xBC-", "xn-----xka", leading_hyphen | trailing_hyphen},
    {"a\xE2\x80\x8D" "b", "xn--ab-m1t", contextj},
    {"xn--\xC3\xBC", "xn--xn---3ra", hyphen_3_4},
};

int instance;  // what uidna_openUTS46 hands out

using Lookup = std::string_view (*)(const Label&);

std::int32_t convert(const char* name, std::int32_t length, char* dest, std::int32_t capacity, Info* info,
                     std::int32_t* status, Lookup from, Lookup to) {
  if (*status > 0) return 0;
  std::string_view input(name, length < 0 ? std::strlen(name) : static_cast<std::size_t>(length));
  std::string out;
  std::uint32_t errors = 0;
  while (true) {
    std::size_t dot = input.find('.');
    std::string_view label = input.substr(0, dot);
    bool ascii = true;
    for (char c : label) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    bool found = false;
    for (const auto& entry : labels) {
      // ICU checks an A-label by decoding it, whichever way it converts.
      if (from(entry) == label || to(entry) == label) {
        out += to(entry);
        errors |= entry.errors;
        found = true;
        break;
      }
    }
    if (!found) {
      out += label;
      if (!ascii) errors |= disallowed;
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    input.remove_prefix(dot + 1);
  }
  info->errors = errors;
  const auto needed = static_cast<std::int32_t>(out.size());
  if (needed > capacity) {
    *status = buffer_overflow;
    return needed;
  }
  std::memcpy(dest, out.data(), out.size());
  if (needed < capacity) dest[needed] = '\0';
  return needed;
}

}  // namespace

extern "C" {

__declspec(dllexport) void* uidna_openUTS46(std::uint32_t options, std::int32_t* status) {
  if (*status > 0) return nullptr;
  if (options != url_options) {
    *status = illegal_argument;
    return nullptr;
  }
  return &instance;
}

__declspec(dllexport) void uidna_close(void*) {}

__declspec(dllexport) std::int32_t uidna_nameToASCII_UTF8(const void*, const char* name, std::int32_t length,
                                                         char* dest, std::int32_t capacity, Info* info,
                                                         std::int32_t* status) {
  return convert(name, length, dest, capacity, info, status, [](const Label& l) { return l.unicode; },
                 [](const Label& l) { return l.ascii; });
}

__declspec(dllexport) std::int32_t uidna_nameToUnicodeUTF8(const void*, const char* name, std::int32_t length,
                                                          char* dest, std::int32_t capacity, Info* info,
                                                          std::int32_t* status) {
  return convert(name, length, dest, capacity, info, status, [](const Label& l) { return l.ascii; },
                 [](const Label& l) { return l.unicode; });
}

}  // extern "C"
