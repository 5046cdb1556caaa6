// Labels that need UTS #46 mapping go through Windows' IdnToAscii
// (normaliz.dll). Plain ASCII labels never come here (see idna.cpp). Its
// rules depend on the Windows version; Wine's implementation follows IDNA2003
// (it maps "ß" to "ss" and drops U+200D).
#include <windows.h>

#include <string>

#include "shell/url/idna.hpp"
#include "shell/utf.hpp"

namespace mirvo::url {

std::expected<std::string, ParseError> label_to_ascii(std::string_view label) {
  // domain_to_ascii has checked that the label is UTF-8.
  const std::u16string wide = shell::utf8_to_utf16(label);
  if (wide.empty()) return std::unexpected(ParseError{"invalid domain name"});
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  auto source = reinterpret_cast<const wchar_t*>(wide.c_str());
  int length = IdnToAscii(0, source, static_cast<int>(wide.size()), nullptr, 0);
  if (length <= 0) return std::unexpected(ParseError{"invalid domain name: rejected by IdnToAscii"});
  std::u16string converted(static_cast<std::size_t>(length), u'\0');
  length = IdnToAscii(0, source, static_cast<int>(wide.size()),
                      reinterpret_cast<wchar_t*>(converted.data()), length);
  if (length <= 0) return std::unexpected(ParseError{"invalid domain name: rejected by IdnToAscii"});
  converted.resize(static_cast<std::size_t>(length));
  auto narrow = shell::utf16_to_utf8(converted);
  if (!narrow) return std::unexpected(ParseError{"invalid domain name"});
  std::string out;
  for (char c : *narrow) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return out;
}

}  // namespace mirvo::url
