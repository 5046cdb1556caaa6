/*
 * Builds one static-dictionary word with its transform applied. `word_id` splits into a word index
 * (low bits, width taken from `kWordSizeBits` for the length) and a transform id (high bits). The
 * word sits at its length's offset plus index times length. The prefix, the trimmed or
 * case-changed body and the suffix are then written back to back into the caller's buffer.
 */
#include "shell/brotli/dictionary_word.hpp"

#include <algorithm>
#include <cstring>

#include "shell/brotli/static_data.hpp"

namespace mirvo::brotli::detail {

namespace {

// Case change works on UTF-8 characters: an ASCII letter flips bit 5, the
// second byte of a two-byte sequence flips bit 5, the third byte of a longer
// one flips bits 0 and 2. Returns the bytes the character takes.
std::size_t uppercase_character(std::uint8_t* at, std::size_t remaining) {
  // Bytes below 0xC0 (ASCII or stray continuation bytes) count as one-byte characters, and only
  // a..z change.
  if (at[0] < 0xC0) {
    if (at[0] >= 'a' && at[0] <= 'z') {
      at[0] ^= 0x20;
    }
    return 1;
  }
  if (at[0] < 0xE0) {
    // The `remaining` checks keep a character cut off at the end of the kept body from touching
    // bytes past it.
    if (remaining > 1) {
      at[1] ^= 0x20;
    }
    return 2;
  }
  if (remaining > 2) {
    at[2] ^= 0x05;
  }
  return 3;
}

}  // namespace

std::optional<std::size_t> transformed_word(unsigned length, std::uint32_t word_id, TransformedWord& out) {
  if (length < kMinWordLength || length > kMaxWordLength) {
    return std::nullopt;
  }
  const unsigned size_bits = kWordSizeBits[length];
  // For example, with `size_bits` 10, `word_id` 2050 gives index 2 and transform 2.
  const std::uint32_t index = word_id & ((1u << size_bits) - 1);
  const std::uint32_t transform_id = word_id >> size_bits;
  const auto all = transforms();
  if (transform_id >= all.size()) {
    return std::nullopt;
  }
  const Transform& transform = all[transform_id];
  const std::uint8_t* word = dictionary().data() + kWordOffsets[length] + std::size_t{index} * length;

  std::size_t size = 0;
  std::memcpy(out.data(), transform.prefix.data(), transform.prefix.size());
  size += transform.prefix.size();

  std::size_t skip = 0;
  std::size_t keep = length;
  if (transform.kind == TransformKind::omit_first) {
    // Clamping to `length` keeps `keep` from wrapping below zero when the amount exceeds the word.
    skip = std::min<std::size_t>(transform.amount, length);
    keep = length - skip;
  } else if (transform.kind == TransformKind::omit_last) {
    keep = length - std::min<std::size_t>(transform.amount, length);
  }
  std::uint8_t* body = out.data() + size;
  std::memcpy(body, word + skip, keep);
  if (transform.kind == TransformKind::uppercase_first && keep > 0) {
    uppercase_character(body, keep);
  } else if (transform.kind == TransformKind::uppercase_all) {
    // The step is the character's byte count and may pass `keep`; the `remaining` checks stop
    // writes beyond the body.
    for (std::size_t at = 0; at < keep;) {
      at += uppercase_character(body + at, keep - at);
    }
  }
  size += keep;

  std::memcpy(out.data() + size, transform.suffix.data(), transform.suffix.size());
  size += transform.suffix.size();
  return size;
}

}  // namespace mirvo::brotli::detail
