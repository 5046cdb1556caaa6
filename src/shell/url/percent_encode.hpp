// Percent-encoding and -decoding of UTF-8 text with the encode sets of the
// WHATWG URL Standard.
#pragma once

#include <string>
#include <string_view>

namespace mirvo::url {

// Each set contains the one before it in the standard's chain, except that
// `fragment` and `query` both extend `c0_control` only.
enum class EncodeSet {
  c0_control,     // C0 controls and everything above U+007E
  fragment,       // c0_control + space " < > `
  query,          // c0_control + space " # < >
  special_query,  // query + '
  path,           // query + ? ^ ` { }
  userinfo,       // path + / : ; = @ [ \ ] |
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `input` to `out`, writing every byte of the set as "%XX". Bytes of
// multi-byte UTF-8 sequences are all above 0x7E, so a code point is encoded
// exactly when each of its bytes is.
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set);

// Replaces each "%XX" with the byte it names; a "%" without two hex digits stays.
std::string percent_decode(std::string_view input);

}  // namespace mirvo::url
