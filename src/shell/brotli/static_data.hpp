// The format's built-in data: the static dictionary, its layout by word length,
// and the word transforms. The definitions are generated at build time from
// the system's Brotli library (tools/gen_brotli_dictionary.py).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace mirvo::brotli::detail {

enum class TransformKind : std::uint8_t {
  identity,
  omit_first,  // drops `amount` bytes from the start of the word
  omit_last,   // drops `amount` bytes from the end of the word
  uppercase_first,
  uppercase_all,
};

struct Transform {
  std::string_view prefix;
  TransformKind kind;
  std::uint8_t amount;
  std::string_view suffix;
};

inline constexpr int kMinWordLength = 4;
inline constexpr int kMaxWordLength = 24;

// Indexed by word length; lengths outside 4..24 hold no words.
extern const std::array<std::uint8_t, 25> kWordSizeBits;
extern const std::array<std::uint32_t, 25> kWordOffsets;

std::span<const std::uint8_t> dictionary();
std::span<const Transform> transforms();

}  // namespace mirvo::brotli::detail
