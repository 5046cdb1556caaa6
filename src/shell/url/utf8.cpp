/*
 * Strict UTF-8 validation and UTF-8/UTF-16 conversion that fail as a whole on the first ill-formed
 * sequence instead of substituting U+FFFD. decode_one reads one code point and advances the index,
 * and both is_valid_utf8 and utf8_to_utf16 walk their input through it. utf16_to_utf8 pairs
 * surrogates itself and encodes each code point directly.
 */
#include "shell/url/utf8.hpp"


namespace mirvo::url {
namespace {

// Decodes the code point at `i` and advances `i`; nullopt on ill-formed input.
std::optional<char32_t> decode_one(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length;
  char32_t value;
  char32_t minimum;
  // The lead byte's top bits give the sequence length and its payload bits; continuation bytes
  // 0x80 to 0xBF and leads from 0xF8 up fall to the else.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  // This is checked before any continuation byte is read, so a sequence cut off at the end is
  // rejected without reading past the text.
  if (i + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms such as C0 80, which decodes to 0, below the two-byte minimum 0x80.
  // Also rejects surrogates and values past U+10FFFF, such as F4 90 80 80.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  i += length;
  return value;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!decode_one(text, i)) return false;
  }
  return true;
}

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    auto cp = decode_one(text, i);
    if (!cp) return std::nullopt;
    if (*cp >= 0x10000) {
      // For U+1F600, v = 0xF600, the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is
      // 0xDC00 + 0x200 = 0xDE00.
      char32_t v = *cp - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(*cp);
    }
  }
  return out;
}

std::optional<std::string> utf16_to_utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate must be followed at once by a low one; a high surrogate at the end of the
      // text fails.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      // A low surrogate with no high one before it is unpaired.
      return std::nullopt;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace mirvo::url
