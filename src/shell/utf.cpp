/*
 * Lossy and strict conversions among UTF-8, UTF-16 and code points. One decode_one substitutes
 * U+FFFD for each maximal ill-formed subpart, and is_valid_utf8, to_valid_utf8 and utf8_to_utf16
 * all walk their input through it. append_utf8 encodes each code point back to UTF-8. The UTF-16
 * side shares convert_utf16, whose callback decides whether an unpaired surrogate stops the
 * conversion or becomes U+FFFD.
 */
#include "shell/utf.hpp"

#include <cstdint>

namespace mirvo::shell {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at `i`, advancing `i` past it. An ill-formed sequence
// yields U+FFFD and advances past its maximal subpart, so that the number of
// replacements matches what browsers produce.
char32_t decode_one(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  // i moves past the lead byte before anything else, so an invalid lead consumes exactly one byte.
  const std::uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t c = 0;
  std::uint8_t lower = 0x80, upper = 0xBF;
  // C0 and C1 are excluded because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2, c = lead & 0x0F;
    // Narrowing the first continuation byte's range rejects overlong three-byte forms after E0,
    // and surrogates after ED.
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3, c = lead & 0x07;
    // Likewise, F0 needs 90 or more to reach beyond U+FFFF, and F4 allows at most 8F to stay
    // within U+10FFFF.
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return replacement;
  }
  for (int k = 0; k < length; ++k) {
    // A bad or missing continuation byte is not consumed, so it is decoded afresh as the next
    // lead: E2 41 yields U+FFFD and then 'A'.
    if (i >= s.size() || byte(i) < lower || byte(i) > upper) return replacement;
    c = (c << 6) | (byte(i++) & 0x3F);
    // Only the first continuation byte has a narrowed range; later ones take the full 80 to BF.
    lower = 0x80, upper = 0xBF;
  }
  return c;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    // A decoded U+FFFD is an error unless the input spelled it out.
    if (decode_one(bytes, i) == replacement && bytes.substr(start, i - start) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Valid input comes out unchanged, and each maximal ill-formed subpart becomes one U+FFFD.
  for (std::size_t i = 0; i < bytes.size();) append_utf8(out, decode_one(bytes, i));
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  // One unit per input byte is always enough, since no code point or replaced subpart takes more
  // UTF-16 units than UTF-8 bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = decode_one(text, i);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

namespace {

template <class OnUnpaired>
bool convert_utf16(std::u16string_view text, std::string& out, OnUnpaired on_unpaired) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A high surrogate counts as paired only when the next unit is a low one; otherwise each unit
    // reaches the unpaired branch on its own.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // Lone surrogates of either kind, including a high one at the end of the text, go to the
      // callback, which may append text and returns false to stop.
      if (!on_unpaired(out)) return false;
    } else {
      append_utf8(out, unit);
    }
  }
  return true;
}

}  // namespace

std::expected<std::string, InvalidUtf16> utf16_to_utf8(std::u16string_view text) {
  std::string out;
  // The callback refuses every unpaired surrogate, so the first one turns the whole result into
  // InvalidUtf16 and the partial output is dropped.
  if (!convert_utf16(text, out, [](std::string&) { return false; })) return std::unexpected(InvalidUtf16{});
  return out;
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
  std::string out;
  // This callback always returns true, so the conversion runs to the end and its result can be
  // ignored.
  convert_utf16(text, out, [](std::string& o) {
    append_utf8(o, replacement);
    return true;
  });
  return out;
}

}  // namespace mirvo::shell
