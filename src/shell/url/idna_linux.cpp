// UTS #46 through ICU, linked into the GTK shell module (where WebKitGTK maps
// ICU anyway) and the tests. The executable borrows it from the module
// (idna_lent.cpp), so that a second launch does not map ICU.
#include <unicode/uidna.h>

#include <cstddef>

#include "shell/url/idna.hpp"
#include "shell/url/idna_icu.hpp"

namespace mirvo::url {
namespace {

static_assert(icu::check_bidi == UIDNA_CHECK_BIDI && icu::check_contextj == UIDNA_CHECK_CONTEXTJ &&
              icu::nontransitional_to_ascii == UIDNA_NONTRANSITIONAL_TO_ASCII &&
              icu::nontransitional_to_unicode == UIDNA_NONTRANSITIONAL_TO_UNICODE);
static_assert(icu::error_empty_label == UIDNA_ERROR_EMPTY_LABEL &&
              icu::error_label_too_long == UIDNA_ERROR_LABEL_TOO_LONG &&
              icu::error_domain_name_too_long == UIDNA_ERROR_DOMAIN_NAME_TOO_LONG &&
              icu::error_leading_hyphen == UIDNA_ERROR_LEADING_HYPHEN &&
              icu::error_trailing_hyphen == UIDNA_ERROR_TRAILING_HYPHEN &&
              icu::error_hyphen_3_4 == UIDNA_ERROR_HYPHEN_3_4 &&
              icu::error_leading_combining_mark == UIDNA_ERROR_LEADING_COMBINING_MARK &&
              icu::error_disallowed == UIDNA_ERROR_DISALLOWED && icu::error_punycode == UIDNA_ERROR_PUNYCODE &&
              icu::error_label_has_dot == UIDNA_ERROR_LABEL_HAS_DOT &&
              icu::error_invalid_ace_label == UIDNA_ERROR_INVALID_ACE_LABEL &&
              icu::error_bidi == UIDNA_ERROR_BIDI && icu::error_contextj == UIDNA_ERROR_CONTEXTJ);
static_assert(icu::buffer_overflow == U_BUFFER_OVERFLOW_ERROR);
static_assert(sizeof(icu::Info) == sizeof(UIDNAInfo) && offsetof(UIDNAInfo, errors) == offsetof(icu::Info, errors));
static_assert(sizeof(UErrorCode) == sizeof(icu::Status));

// ICU's own types, seen through the shared declarations.
const UIDNA* native(const icu::Idna* idna) { return reinterpret_cast<const UIDNA*>(idna); }
UIDNAInfo* native(icu::Info* info) { return reinterpret_cast<UIDNAInfo*>(info); }

icu::Idna* open_uts46(std::uint32_t options, icu::Status* status) {
  UErrorCode code = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(options, &code);
  *status = code;
  return reinterpret_cast<icu::Idna*>(idna);
}

void close(icu::Idna* idna) { uidna_close(reinterpret_cast<UIDNA*>(idna)); }

std::int32_t name_to_ascii(const icu::Idna* idna, const char* name, std::int32_t length, char* dest,
                           std::int32_t capacity, icu::Info* info, icu::Status* status) {
  UErrorCode code = U_ZERO_ERROR;
  std::int32_t written = uidna_nameToASCII_UTF8(native(idna), name, length, dest, capacity, native(info), &code);
  *status = code;
  return written;
}

std::int32_t name_to_unicode(const icu::Idna* idna, const char* name, std::int32_t length, char* dest,
                             std::int32_t capacity, icu::Info* info, icu::Status* status) {
  UErrorCode code = U_ZERO_ERROR;
  std::int32_t written = uidna_nameToUnicodeUTF8(native(idna), name, length, dest, capacity, native(info), &code);
  *status = code;
  return written;
}

constexpr icu::Api api{open_uts46, close, name_to_ascii, name_to_unicode};

}  // namespace

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain) {
  // Opened once and kept for the life of the process: ICU's UTS #46
  // instances are immutable and safe to share between threads.
  static const icu::Idna* const idna = icu::open_for_urls(api);
  if (!idna) return std::unexpected(ParseError{"invalid domain name: ICU's UTS #46 is unavailable"});
  return icu::to_ascii(api, idna, domain);
}

}  // namespace mirvo::url
