// A URL parser and serializer following the WHATWG URL Standard (basic URL
// parser, no state override).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::url {

struct ParseError {
  std::string message;
};

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  // The serialized host: a domain in ASCII, an IPv4 address in dotted form,
  // an IPv6 address in brackets, an opaque host, or "" for an empty host.
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // absent when it is the scheme's default
  bool has_opaque_path = false;
  std::string opaque_path;             // when has_opaque_path
  std::vector<std::string> path;       // segments otherwise
  std::optional<std::string> query;    // without "?"
  std::optional<std::string> fragment; // without "#"

  bool is_special() const;

  // The URL serializer.
  std::string href() const;

  // The URL API's getters.
  std::string protocol() const;  // scheme + ":"
  std::string host_and_port() const;  // the API's `host`
  std::string hostname() const;
  std::string port_text() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;
};

[[nodiscard]] std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

}  // namespace mirvo::url
