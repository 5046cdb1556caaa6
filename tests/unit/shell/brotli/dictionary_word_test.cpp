/*
 * Compares transformed_word with libbrotlicommon's own transform for every word length, six word
 * indices per length and all 121 transforms. It also checks that an out-of-range transform or
 * length is refused. A word id packs the transform number above the kWordSizeBits[length] low bits
 * that hold the word index.
 */
#include "shell/brotli/dictionary_word.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "shell/brotli/static_data.hpp"

// libbrotlicommon exports these without installing a header for them.
extern "C" const void* BrotliGetTransforms();
extern "C" int BrotliTransformDictionaryWord(std::uint8_t* dst, const std::uint8_t* word, int len,
                                             const void* transforms, int transform_idx);

namespace mirvo::brotli::detail {
namespace {

// Every transform over words of every length, among them words that start
// with two- and three-byte UTF-8 characters, whose case change differs from
// ASCII.
TEST(BrotliDictionaryWord, MatchesReferenceTransforms) {
  ASSERT_EQ(transforms().size(), 121u);
  const void* reference = BrotliGetTransforms();
  for (unsigned length = kMinWordLength; length <= kMaxWordLength; ++length) {
    // The indices cover the first and last words of each length and some in between.
    const std::uint32_t words = 1u << kWordSizeBits[length];
    for (const std::uint32_t index : {0u, 1u, words / 3, words / 2, words - 7, words - 1}) {
      for (std::uint32_t transform = 0; transform < transforms().size(); ++transform) {
        TransformedWord mine{};
        // For example, with b index bits, transform 2 and word 5 form the id (2 << b) | 5.
        const auto size = transformed_word(length, (transform << kWordSizeBits[length]) | index, mine);
        ASSERT_TRUE(size.has_value());
        std::uint8_t expected[kMaxTransformedWord + 64] = {};
        // Words of one length are stored back to back from kWordOffsets[length], so word index
        // sits index * length bytes further on.
        const std::uint8_t* word = dictionary().data() + kWordOffsets[length] + index * length;
        const int expected_size = BrotliTransformDictionaryWord(expected, word, static_cast<int>(length), reference,
                                                                static_cast<int>(transform));
        ASSERT_EQ(std::vector(mine.begin(), mine.begin() + *size), std::vector(expected, expected + expected_size))
            << "length " << length << ", word " << index << ", transform " << transform;
      }
    }
  }
}

TEST(BrotliDictionaryWord, RejectsUnknownWords) {
  TransformedWord out;
  // Transform 121 is one past the last of the 121 transforms numbered from 0.
  EXPECT_FALSE(transformed_word(4, 121u << kWordSizeBits[4], out).has_value());
  // Lengths 3 and 25 lie just outside the dictionary's word lengths, so no word exists for them.
  EXPECT_FALSE(transformed_word(3, 0, out).has_value());
  EXPECT_FALSE(transformed_word(25, 0, out).has_value());
}

}  // namespace
}  // namespace mirvo::brotli::detail
