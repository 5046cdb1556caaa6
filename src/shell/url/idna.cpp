#include "shell/url/idna.hpp"

#include "shell/url/ascii.hpp"
#include "shell/utf.hpp"

namespace mirvo::url {

bool has_ace_label(std::string_view domain) {
  std::size_t start = 0;
  while (true) {
    if (ascii_iequals(domain.substr(start, 4), "xn--")) return true;
    std::size_t dot = domain.find('.', start);
    if (dot == std::string_view::npos) return false;
    start = dot + 1;
  }
}

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  if (!shell::is_valid_utf8(domain)) return std::unexpected(ParseError{"invalid host: not UTF-8"});

  // An all-ASCII domain is only lower-cased, A-labels included: the URL
  // Standard's domain parser never hands it to ToASCII, so "xn--" labels that
  // UTS #46 would refuse still make a host, as they do in the engines.
  std::string out;
  if (is_ascii(domain)) {
    out = ascii_lowercase(domain);
  } else {
    auto converted = uts46_to_ascii(domain);
    if (!converted) return std::unexpected(converted.error());
    out = std::move(*converted);
  }
  if (out.empty()) return std::unexpected(ParseError{"invalid host: empty domain"});
  return out;
}

}  // namespace mirvo::url
