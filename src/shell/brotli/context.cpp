#include "shell/brotli/context.hpp"

namespace mirvo::brotli::detail {

namespace {

// UTF-8 mode, last byte: classes of ASCII characters (white space, kinds of
// punctuation, digits, vowels and consonants in both cases) and the position
// within a multi-byte sequence.
constexpr std::array<std::uint8_t, 128> kUtf8LastAscii = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  4,  4,  0,  0,  4,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   //
    8,  12, 16, 12, 12, 20, 12, 16, 24, 28, 12, 12, 32, 12, 36, 12,  //
    44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 32, 32, 24, 40, 28, 12,  //
    12, 48, 52, 52, 52, 48, 52, 52, 52, 48, 52, 52, 52, 52, 52, 48,  //
    52, 52, 52, 52, 52, 48, 52, 52, 52, 52, 52, 24, 12, 28, 12, 12,  //
    12, 56, 60, 60, 60, 56, 60, 60, 60, 56, 60, 60, 60, 60, 60, 56,  //
    60, 60, 60, 60, 60, 56, 60, 60, 60, 60, 60, 24, 12, 28, 12, 0,   //
};

constexpr std::uint8_t utf8_last(unsigned byte) {
  if (byte < 0x80) {
    return kUtf8LastAscii[byte];
  }
  return static_cast<std::uint8_t>((byte < 0xC0 ? 0 : 2) + (byte & 1));
}

// UTF-8 mode, the byte before: space and controls; punctuation; digits and
// capitals; small letters. Of the bytes above ASCII only the lead bytes of
// three- and four-byte sequences stand apart.
constexpr std::uint8_t utf8_before(unsigned byte) {
  if (byte >= 0xE0) return 2;
  if (byte <= 0x20 || byte >= 0x7F) return 0;
  if (byte >= '0' && byte <= '9') return 2;
  if (byte >= 'A' && byte <= 'Z') return 2;
  if (byte >= 'a' && byte <= 'z') return 3;
  return 1;
}

// Signed mode: the magnitude class of the byte read as a signed number.
constexpr std::uint8_t signed_class(unsigned byte) {
  if (byte == 0) return 0;
  if (byte < 0x10) return 1;
  if (byte < 0x40) return 2;
  if (byte < 0x80) return 3;
  if (byte < 0xC0) return 4;
  if (byte < 0xF0) return 5;
  if (byte < 0xFF) return 6;
  return 7;
}

template <class First, class Second>
constexpr ContextTables make_tables(First first, Second second) {
  ContextTables tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    tables.first[byte] = first(byte);
    tables.second[byte] = second(byte);
  }
  return tables;
}

constexpr std::array<ContextTables, 4> kTables = {
    make_tables([](unsigned b) { return static_cast<std::uint8_t>(b & 0x3F); }, [](unsigned) { return std::uint8_t{0}; }),
    make_tables([](unsigned b) { return static_cast<std::uint8_t>(b >> 2); }, [](unsigned) { return std::uint8_t{0}; }),
    make_tables(utf8_last, utf8_before),
    make_tables([](unsigned b) { return static_cast<std::uint8_t>(signed_class(b) << 3); }, signed_class),
};

}  // namespace

const ContextTables& context_tables(ContextMode mode) { return kTables[static_cast<unsigned>(mode)]; }

}  // namespace mirvo::brotli::detail
