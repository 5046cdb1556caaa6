/*
 * Parses and prints IPv6 addresses held as eight 16-bit pieces. parse_ipv6 moves a pointer through
 * the text and fills the pieces from the left. It remembers where "::" stood, reads a dotted IPv4
 * tail into two pieces, and at the end moves the pieces written after "::" to the end of the
 * array. serialize_ipv6 replaces the first longest run of zero pieces with "::" and prints the
 * other pieces in lowercase hex without leading zeros.
 */
#include "shell/url/ipv6.hpp"

#include <optional>
#include <utility>

#include "shell/url/ascii.hpp"

namespace mirvo::url {
namespace {

std::unexpected<ParseError> invalid(const char* why) {
  return std::unexpected(ParseError{std::string("invalid IPv6 address: ") + why});
}

}  // namespace

std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  // Returns '\0' past the end, so lookahead such as at(pointer + 1) needs no bounds check.
  auto at = [&](std::size_t i) -> char { return i < input.size() ? input[i] : '\0'; };
  auto at_end = [&] { return pointer >= input.size(); };

  // A leading "::" already takes piece 0 as a zero piece: compress becomes 1. Compress always
  // names the piece after the one that "::" takes.
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return invalid("lone leading colon");
    pointer += 2;
    compress = ++piece_index;
  }
  while (!at_end()) {
    // With eight pieces filled, there is no room for one more piece, or for the zero piece a "::"
    // takes.
    if (piece_index == 8) return invalid("too many pieces");
    if (at(pointer) == ':') {
      if (compress) return invalid("more than one \"::\"");
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // A fifth hex digit stops the loop and then fails as an unexpected character, so "12345" is
    // rejected.
    while (length < 4 && !at_end() && is_hex_digit(at(pointer))) {
      value = value * 16 + hex_value(at(pointer));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.' && !at_end()) {
      if (length == 0) return invalid("empty IPv4 part");
      // Goes back over the digits just read, because they are read again as the first decimal
      // number of the tail.
      pointer -= length;
      // The tail fills two pieces, so it may start no later than piece 6.
      if (piece_index > 6) return invalid("IPv4 part in the wrong place");
      int numbers_seen = 0;
      while (!at_end()) {
        if (numbers_seen > 0) {
          // A dot must come between the numbers, and a fifth number is refused.
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return invalid("malformed IPv4 part");
          }
        }
        if (at_end() || !is_ascii_digit(at(pointer))) return invalid("malformed IPv4 part");
        std::optional<unsigned> ipv4_piece;
        while (!at_end() && is_ascii_digit(at(pointer))) {
          unsigned number = at(pointer) - '0';
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return invalid("leading zero in IPv4 part");
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return invalid("IPv4 part out of range");
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return invalid("IPv4 part too short");
      // The inner loop runs to the end of the input, so the tail always ends the address.
      break;
    } else if (!at_end() && at(pointer) == ':') {
      ++pointer;
      // "1:" fails, while "1::" goes on to the compress branch at the next iteration.
      if (at_end()) return invalid("trailing colon");
    } else if (!at_end()) {
      return invalid("unexpected character");
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // Moves the pieces written after "::" to the end, starting from the right. "1::2:3" parses to
  // [1,0,2,3,0,0,0,0] with compress 2 and swaps 2, and the swaps give [1,0,0,0,0,0,2,3].
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return invalid("too few pieces");
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces becomes "::".
  std::optional<std::size_t> compress;
  // Starting at 1 keeps a lone zero piece from being compressed. The strict comparison keeps the
  // earlier of two equal runs. [1,0,0,2,0,0,0,3] prints as "1:0:0:2::3".
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // Only at the start is "::" needed. Elsewhere the piece before has already written its ':'.
      // [1,0,...,0] prints as "1::".
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string piece;
    unsigned value = address[i];
    // The do-while prints a zero piece outside the run as "0", not as nothing.
    do {
      piece.insert(piece.begin(), hex[value & 0xF]);
      value >>= 4;
    } while (value != 0);
    out += piece;
    if (i != 7) out += ':';
  }
  return out;
}

}  // namespace mirvo::url
