#include "shell/url/idna_icu.hpp"

#include <limits>

#include "shell/url/idna.hpp"

namespace mirvo::url::icu {
namespace {

// Checks that the URL Standard leaves out: CheckHyphens and VerifyDnsLength
// are off. An empty label is the DNS length check's business too ("a..b").
constexpr std::uint32_t ignored_errors = error_empty_label | error_label_too_long | error_domain_name_too_long |
                                         error_leading_hyphen | error_trailing_hyphen | error_hyphen_3_4;

std::string describe(std::uint32_t errors) {
  struct Name {
    std::uint32_t bit;
    const char* text;
  };
  static constexpr Name names[] = {
      {error_disallowed, "disallowed code point"},
      {error_punycode, "bad Punycode"},
      {error_invalid_ace_label, "invalid xn-- label"},
      {error_bidi, "mixes directions against the bidi rule"},
      {error_contextj, "joiner out of context"},
      {error_leading_combining_mark, "label starts with a combining mark"},
      {error_label_has_dot, "label holds a dot"},
  };
  for (const auto& name : names)
    if (errors & name.bit) return std::string("invalid domain name: ") + name.text;
  return "invalid domain name: IDNA error " + std::to_string(errors);
}

using Convert = decltype(Api::name_to_ascii_utf8);

// Runs one conversion, growing the buffer once if ICU asks for more.
std::expected<std::string, ParseError> convert(Convert function, const Idna* idna, std::string_view name,
                                               Info& info) {
  if (name.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4))
    return std::unexpected(ParseError{"invalid domain name: too long"});
  const auto length = static_cast<std::int32_t>(name.size());
  std::string out(name.size() + 64, '\0');
  Status status = 0;
  std::int32_t written = function(idna, name.data(), length, out.data(), static_cast<std::int32_t>(out.size()),
                                  &info, &status);
  if (status == buffer_overflow && written > 0) {
    out.assign(static_cast<std::size_t>(written), '\0');
    info = Info{};
    status = 0;
    written = function(idna, name.data(), length, out.data(), written, &info, &status);
  }
  if (status > 0 || written < 0 || static_cast<std::size_t>(written) > out.size())
    return std::unexpected(ParseError{"invalid domain name: ICU failed with status " + std::to_string(status)});
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace

Idna* open_for_urls(const Api& api) {
  Status status = 0;
  Idna* idna = api.open_uts46(url_options, &status);
  if (status > 0) {
    if (idna) api.close(idna);
    return nullptr;
  }
  return idna;
}

std::expected<std::string, ParseError> to_ascii(const Api& api, const Idna* idna, std::string_view domain) {
  Info info;
  auto ascii = convert(api.name_to_ascii_utf8, idna, domain, info);
  if (!ascii) return ascii;
  if (info.errors & ~ignored_errors) return std::unexpected(ParseError{describe(info.errors)});
  if (info.errors & error_hyphen_3_4) {
    Info unicode_info;
    auto unicode = convert(api.name_to_unicode_utf8, idna, *ascii, unicode_info);
    if (!unicode) return std::unexpected(unicode.error());
    // With CheckHyphens off, a label that decodes to one starting with "xn--"
    // is still an error; ICU reports it only as "--" in the third and fourth
    // places, which a URL host otherwise allows.
    if (has_ace_label(*unicode))
      return std::unexpected(ParseError{"invalid domain name: xn-- label decodes to another xn-- label"});
  }
  return ascii;
}

}  // namespace mirvo::url::icu
