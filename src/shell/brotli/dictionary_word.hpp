// Words of the static dictionary, with one of the word transforms applied.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace mirvo::brotli::detail {

// Longer than any word with the longest prefix and suffix around it.
inline constexpr std::size_t kMaxTransformedWord = 64;

using TransformedWord = std::array<std::uint8_t, kMaxTransformedWord>;

// Writes the word selected by a dictionary reference of `length` bytes (4..24)
// and returns its size, or nothing if `word_id` names no word and transform.
std::optional<std::size_t> transformed_word(unsigned length, std::uint32_t word_id, TransformedWord& out);

}  // namespace mirvo::brotli::detail
