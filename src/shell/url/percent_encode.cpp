/*
 * Tests bytes against the nested encode sets and converts text to and from %XX form. in_encode_set
 * recurses from the wider sets into the narrower ones, and append_percent_encoded consults it byte
 * by byte.
 */
#include "shell/url/percent_encode.hpp"

#include "shell/url/ascii.hpp"

namespace mirvo::url {

bool in_encode_set(unsigned char byte, EncodeSet set) {
  // Controls below 0x20 and every byte above 0x7E, including DEL and all UTF-8 lead and
  // continuation bytes, are in every set, so each case below only adds printable ASCII.
  if (byte < 0x20 || byte > 0x7E) return true;
  switch (set) {
    case EncodeSet::c0_control:
      return false;
    case EncodeSet::fragment:
      return byte == ' ' || byte == '"' || byte == '<' || byte == '>' || byte == '`';
    case EncodeSet::query:
      return byte == ' ' || byte == '"' || byte == '#' || byte == '<' || byte == '>';
    case EncodeSet::special_query:
      return byte == '\'' || in_encode_set(byte, EncodeSet::query);
    case EncodeSet::path:
      return byte == '?' || byte == '^' || byte == '`' || byte == '{' || byte == '}' ||
             in_encode_set(byte, EncodeSet::query);
    case EncodeSet::userinfo:
      return byte == '/' || byte == ':' || byte == ';' || byte == '=' || byte == '@' ||
             (byte >= '[' && byte <= '^') || byte == '|' || in_encode_set(byte, EncodeSet::path);
  }
  return true;
}

void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char ch : input) {
    auto byte = static_cast<unsigned char>(ch);
    if (in_encode_set(byte, set)) {
      out += '%';
      // High nibble first, in upper case: byte 0xE9 becomes "%E9".
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    } else {
      out += ch;
    }
  }
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Both digits must exist and be hex digits; a "%4" at the end or a "%zz" is copied through one
    // character at a time.
    if (input[i] == '%' && i + 2 < input.size() && is_hex_digit(input[i + 1]) && is_hex_digit(input[i + 2])) {
      // For "%41" this is 4 * 16 + 1 = 65, the byte 'A'; i then skips both digits.
      out += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

}  // namespace mirvo::url
