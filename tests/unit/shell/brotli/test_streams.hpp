// Test inputs and libbrotli as encoder and reference decoder.
#pragma once

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace mirvo::brotli::testing {

using Bytes = std::vector<std::uint8_t>;

// The buffer is the encoder's worst-case size plus 16 bytes. On failure an empty vector comes
// back, which then shows up as a failed round trip.
inline Bytes compress(std::span<const std::uint8_t> data, int quality, int window_bits,
                      BrotliEncoderMode mode = BROTLI_MODE_GENERIC) {
  Bytes out(BrotliEncoderMaxCompressedSize(data.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, window_bits, mode, data.size(), data.data(), &size, out.data())) {
    return {};
  }
  out.resize(size);
  return out;
}

// What libbrotli makes of a stream, or nothing if it rejects it.
inline std::optional<Bytes> reference_decompress(std::span<const std::uint8_t> stream) {
  // All input is offered at once and output is drained in 64 KiB chunks while the decoder asks for
  // more room. Any other result ends the loop.
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  Bytes out;
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  BrotliDecoderResult result;
  do {
    std::uint8_t chunk[65536];
    std::uint8_t* next_out = chunk;
    std::size_t available_out = sizeof chunk;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk, next_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // Needing more input, an error, or bytes left over after the end all count as rejection.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) {
    return std::nullopt;
  }
  return out;
}

enum class Content { random_bytes, random_letters, prose, structured };

// Prose mixes words of the static dictionary, capitalised and upper-case
// forms, markup, and two-, three- and four-byte UTF-8 so that every transform
// family and the UTF-8 literal contexts get used.
inline Bytes make_content(Content content, std::size_t size, std::uint32_t seed) {
  static constexpr std::string_view kWords[] = {
      "the ",        "of ",          "and ",         "people ",    "information ", "The ",     "Because ",
      "WORLD ",      "government",   "s ",           "ing ",       ", ",           ". ",       ".\n",
      "<div class=\"", "\">",        "</a>",         "http://",    "Привет ",      "подключение ", "中文 ",
      "€ ",          "😀 ",          "internationalization ", "(", ")", "don't ",   "Mirvo "};
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(size + 32);
  while (out.size() < size) {
    switch (content) {
      case Content::random_bytes:
        out.push_back(static_cast<std::uint8_t>(rng()));
        break;
      case Content::random_letters:
        // Roughly one character in six is a space. A letter takes a second draw from rng.
        out.push_back(rng() % 6 == 0 ? ' ' : static_cast<std::uint8_t>('a' + rng() % 26));
        break;
      case Content::prose: {
        const auto word = kWords[rng() % std::size(kWords)];
        out.insert(out.end(), word.begin(), word.end());
        break;
      }
      case Content::structured: {
        // Little-endian records of slowly changing numbers.
        const std::uint32_t value = static_cast<std::uint32_t>(out.size() / 4 + rng() % 8);
        for (int i = 0; i < 4; ++i) {
          out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        break;
      }
    }
  }
  // The last word or record may run past size; the reserve of size + 32 leaves room for that
  // before this trims it back.
  out.resize(size);
  return out;
}

}  // namespace mirvo::brotli::testing
