// UTS #46 through ICU's C API, shared by the platforms: Linux links ICU, Windows
// finds the system's icu.dll at run time. The few ICU types and constants used
// are declared here from ICU's documented, stable C API, so that the Windows
// build needs no ICU headers; the Linux build checks them against ICU's own.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"

namespace mirvo::url::icu {

struct Idna;                 // UIDNA, opaque
using Status = std::int32_t;  // UErrorCode: above zero is a failure, below a warning

inline constexpr Status buffer_overflow = 15;  // U_BUFFER_OVERFLOW_ERROR

struct Info {  // UIDNAInfo
  std::int16_t size = sizeof(Info);
  std::int8_t is_transitional_different = 0;
  std::int8_t reserved_b3 = 0;
  std::uint32_t errors = 0;
  std::int32_t reserved_i2 = 0;
  std::int32_t reserved_i3 = 0;
};
static_assert(sizeof(Info) == 16);

// Options of uidna_openUTS46.
inline constexpr std::uint32_t check_bidi = 0x4;
inline constexpr std::uint32_t check_contextj = 0x8;
inline constexpr std::uint32_t nontransitional_to_ascii = 0x10;
inline constexpr std::uint32_t nontransitional_to_unicode = 0x20;

// Bits of Info::errors.
inline constexpr std::uint32_t error_empty_label = 0x1;
inline constexpr std::uint32_t error_label_too_long = 0x2;
inline constexpr std::uint32_t error_domain_name_too_long = 0x4;
inline constexpr std::uint32_t error_leading_hyphen = 0x8;
inline constexpr std::uint32_t error_trailing_hyphen = 0x10;
inline constexpr std::uint32_t error_hyphen_3_4 = 0x20;
inline constexpr std::uint32_t error_leading_combining_mark = 0x40;
inline constexpr std::uint32_t error_disallowed = 0x80;
inline constexpr std::uint32_t error_punycode = 0x100;
inline constexpr std::uint32_t error_label_has_dot = 0x200;
inline constexpr std::uint32_t error_invalid_ace_label = 0x400;
inline constexpr std::uint32_t error_bidi = 0x800;
inline constexpr std::uint32_t error_contextj = 0x1000;

// The URL settings: non-transitional, CheckBidi and CheckJoiners on; leaving
// out UIDNA_USE_STD3_RULES turns UseSTD3ASCIIRules off.
inline constexpr std::uint32_t url_options =
    check_bidi | check_contextj | nontransitional_to_ascii | nontransitional_to_unicode;

// The entry points used, as function pointers so that either platform can
// fill them in (uidna_openUTS46, uidna_close, uidna_nameToASCII_UTF8,
// uidna_nameToUnicodeUTF8).
struct Api {
  Idna* (*open_uts46)(std::uint32_t options, Status* status);
  void (*close)(Idna* idna);
  std::int32_t (*name_to_ascii_utf8)(const Idna* idna, const char* name, std::int32_t length, char* dest,
                                     std::int32_t capacity, Info* info, Status* status);
  std::int32_t (*name_to_unicode_utf8)(const Idna* idna, const char* name, std::int32_t length, char* dest,
                                       std::int32_t capacity, Info* info, Status* status);
};

// An instance opened with url_options, or nullptr when ICU refuses to open one.
Idna* open_for_urls(const Api& api);

// UTS #46 ToASCII of a UTF-8 domain, with errors judged as a URL host's are:
// hyphen positions and DNS lengths do not count, everything else fails.
[[nodiscard]] std::expected<std::string, ParseError> to_ascii(const Api& api, const Idna* idna, std::string_view domain);

}  // namespace mirvo::url::icu
