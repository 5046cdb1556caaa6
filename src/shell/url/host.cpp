/*
 * Turns a URL's host text into its serialized form. Bracketed input goes to the IPv6 parser, and
 * opaque hosts are only checked and percent-encoded. Other hosts are percent-decoded, mapped by
 * domain_to_ascii and checked for forbidden characters, then parsed as IPv4 when ends_in_a_number
 * holds. Each failure returns a ParseError instead of a host.
 */
#include "shell/url/host.hpp"

#include "shell/url/idna.hpp"
#include "shell/url/ipv4.hpp"
#include "shell/url/ipv6.hpp"
#include "shell/url/percent_encode.hpp"

namespace mirvo::url {
namespace {

constexpr bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Domains forbid more than opaque hosts: C0 controls, '%' and DEL too, checked on the mapped
// result.
constexpr bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c < 0x20 || c == '%' || c == 0x7F;
}

std::expected<std::string, ParseError> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c)))
      return std::unexpected(ParseError{"invalid host: forbidden host code point"});
  }
  std::string out;
  append_percent_encoded(out, input, EncodeSet::c0_control);
  return out;
}

}  // namespace

std::expected<std::string, ParseError> parse_host(std::string_view input, HostKind kind) {
  // Brackets are checked before the kind, so opaque hosts may be IPv6 literals as well; "[]"
  // passes and hands parse_ipv6 an empty text.
  if (input.starts_with('[')) {
    if (!input.ends_with(']') || input.size() < 2)
      return std::unexpected(ParseError{"invalid IPv6 address: missing \"]\""});
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    return "[" + serialize_ipv6(*address) + "]";
  }
  if (kind == HostKind::opaque) return parse_opaque_host(input);
  if (input.empty()) return std::unexpected(ParseError{"missing host"});

  // Decoding comes first, so percent-escaped characters are mapped and checked like literal ones.
  auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii) return std::unexpected(ascii.error());
  for (char c : *ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c)))
      return std::unexpected(ParseError{"invalid host: forbidden domain code point"});
  }
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return std::unexpected(address.error());
    return serialize_ipv4(*address);
  }
  return ascii;
}

}  // namespace mirvo::url
