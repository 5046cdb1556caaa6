// The URL Standard's domain parser: an all-ASCII domain is ASCII-lowercased
// and nothing more; any other goes through UTS #46 ToASCII with the URL
// options (non-transitional, CheckHyphens off, CheckBidi and CheckJoiners on,
// UseSTD3ASCIIRules off, no DNS length check).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"

namespace mirvo::url {

// `domain` is UTF-8. Invalid UTF-8 fails, as U+FFFD would after decoding.
[[nodiscard]] std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

// Whether a label of `domain` starts with "xn--", in any case.
bool has_ace_label(std::string_view domain);

// A whole domain that is not plain ASCII, converted by UTS #46 ToASCII with
// the settings above; its ASCII labels are part of it, A-labels decoded and
// checked. Implemented once per platform: ICU on Linux (idna_linux.cpp, or
// lent by the GTK shell module to the executable: idna_lent.cpp); on Windows
// the system's ICU when there is one, else IdnToAscii (idna_win32.cpp).
[[nodiscard]] std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain);

using Uts46ToAscii = std::expected<std::string, ParseError>(std::string_view domain);

// The Linux executable only (idna_lent.cpp): from now on uts46_to_ascii
// answers with `mapping`, the shell module's own.
void use_uts46_to_ascii(Uts46ToAscii* mapping);

}  // namespace mirvo::url
