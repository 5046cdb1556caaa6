/*
 * Reads and prints IPv4 hosts the way the URL Standard does. ends_in_a_number decides whether a
 * host is sent to parse_ipv4 at all. parse_ipv4 splits the host on dots, reads each part with
 * parse_ipv4_number in decimal, octal or hex, checks the ranges and folds the parts into one
 * 32-bit value. serialize_ipv4 writes that value back as four decimal bytes. Numbers are held in
 * 64 bits and capped, so the range checks never see a value that has wrapped around.
 */
#include "shell/url/ipv4.hpp"

#include <optional>
#include <vector>

#include "shell/url/ascii.hpp"

namespace mirvo::url {
namespace {

// Always returns at least one part, so callers may call back() without checking. An empty input
// gives one empty part, and "a..b." gives "a", "", "b", "".
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// Numbers saturate here: anything above 2^32 fails the range checks anyway,
// and an arbitrarily long run of digits must not wrap around.
constexpr std::uint64_t saturated = std::uint64_t{1} << 40;

// The prefix picks the radix: "0x1F" is hex 31 and "017" is octal 15, while a lone "0" stays
// decimal. A bare "0x" leaves no digits and reads as 0. Empty text fails.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    int digit;
    // Outside hex, a digit must be below the radix, so "08" and "09" fail as octal.
    if (radix == 16 && is_hex_digit(c)) {
      digit = hex_value(c);
    } else if (is_ascii_digit(c) && c - '0' < radix) {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    // The value is at most 2^40 before each step, and times 16 that still fits easily in 64 bits.
    if (value > saturated) value = saturated;
  }
  return value;
}

// Splits the host into its parts, dropping one empty last part that a
// trailing dot leaves behind.
std::vector<std::string_view> ipv4_parts(std::string_view host) {
  auto parts = split_on_dots(host);
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

}  // namespace

// The empty host gives one empty part and is not a number. "." drops to one empty last part, which
// parse_ipv4_number rejects.
bool ends_in_a_number(std::string_view host) {
  auto parts = split_on_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

// Every part must parse, so an empty middle part as in "1..2" fails as non-numeric.
std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view host) {
  auto parts = ipv4_parts(host);
  if (parts.size() > 4) return std::unexpected(ParseError{"invalid IPv4 address: more than four parts"});
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::unexpected(ParseError{"invalid IPv4 address: non-numeric part"});
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::unexpected(ParseError{"invalid IPv4 address: part out of range"});
  }
  // The last number fills every byte that the earlier parts leave free.
  std::size_t free_bytes = 5 - numbers.size();
  if (numbers.back() >= (std::uint64_t{1} << (8 * free_bytes)))
    return std::unexpected(ParseError{"invalid IPv4 address: part out of range"});
  std::uint64_t address = numbers.back();
  // The first part lands in the top byte. "127.1" gives (127 << 24) + 1, and "1.65536" gives
  // 0x01010000.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out += '.';
  }
  return out;
}

}  // namespace mirvo::url
