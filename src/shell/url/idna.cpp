#include "shell/url/idna.hpp"

#include "shell/url/ascii.hpp"
#include "shell/utf.hpp"

namespace mirvo::url {
namespace {

bool starts_with_ace_prefix(std::string_view label) {
  return label.size() >= 4 && ascii_iequals(label.substr(0, 4), "xn--");
}

}  // namespace

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  if (!shell::is_valid_utf8(domain)) return std::unexpected(ParseError{"invalid host: not UTF-8"});

  // UTS #46 maps an ASCII label that is not an A-label to its lower case and
  // accepts it as it is (CheckHyphens and the STD3 rules are off), so only
  // the other labels need the IDNA library. This also keeps the library's
  // stricter IDNA2008 rules away from plain ASCII hosts such as "-a-.com".
  std::string out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = domain.find('.', start);
    std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (is_ascii(label) && !starts_with_ace_prefix(label)) {
      out += ascii_lowercase(label);
    } else {
      std::string folded = is_ascii(label) ? ascii_lowercase(label) : std::string(label);
      auto converted = label_to_ascii(folded);
      if (!converted) return std::unexpected(converted.error());
      out += *converted;
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
  if (out.empty()) return std::unexpected(ParseError{"invalid host: empty domain"});
  return out;
}

}  // namespace mirvo::url
