/*
 * Tests decompress against libbrotli. It round-trips data across encoder qualities, windows,
 * content kinds and modes, including streams cut by flushes and carrying metadata. It also feeds
 * hand-built malformed streams and checks each one is refused with a message holding a given
 * substring. It checks the output limit, refuses every truncation, and compares random bit-flipped
 * streams with the reference decoder, which must agree both on acceptance and on output.
 */
#include "shell/brotli/decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "shell/brotli/test_streams.hpp"

namespace mirvo::brotli {
namespace {

using testing::Bytes;
using testing::compress;
using testing::Content;
using testing::make_content;
using testing::reference_decompress;

// Labels only for failure messages. The "?" after the switch is reached only for a value outside
// the four enumerators.
const char* content_name(Content content) {
  switch (content) {
    case Content::random_bytes: return "random bytes";
    case Content::random_letters: return "random letters";
    case Content::prose: return "prose";
    case Content::structured: return "structured";
  }
  return "?";
}

// The ASSERT returns from this helper only, so the calling loop goes on with its next case. On a
// mismatch the message shows the decoded size against the expected one.
void expect_round_trip(const Bytes& data, const Bytes& stream, const std::string& what) {
  const auto decoded = decompress(stream);
  ASSERT_TRUE(decoded.has_value()) << what << ": " << decoded.error().message;
  EXPECT_TRUE(*decoded == data) << what << ": output differs (" << decoded->size() << " of " << data.size()
                                << " bytes)";
}

// Every quality exercises a different part of the format: quality 0 and 1
// write fixed-shape codes, 2..4 simple codes and uncompressed blocks, 5..9
// block switching and context maps, 10 and 11 distance parameters and the
// static dictionary with transforms.
TEST(BrotliDecoder, MatchesEncoderAcrossQualitiesWindowsAndContent) {
  for (int quality = 0; quality <= 11; ++quality) {
    // Window 22 gets the full size and the other windows a quarter. For example, quality 5 with
    // window 16 gives 64 KiB, and quality 11 with window 22 gives 48 KiB.
    const std::size_t size = quality >= 10 ? 48 * 1024 : 256 * 1024;
    for (const int window : {10, 16, 22, 24}) {
      for (const Content content : {Content::random_bytes, Content::random_letters, Content::prose, Content::structured}) {
        // For example, quality 3 with window 16 gives seed 316. All four content kinds share that
        // seed.
        const auto seed = static_cast<std::uint32_t>(quality * 100 + window);
        const Bytes data = make_content(content, window == 22 ? size : size / 4, seed);
        const std::string what = "quality " + std::to_string(quality) + ", window " + std::to_string(window) + ", " +
                                 content_name(content);
        expect_round_trip(data, compress(data, quality, window), what);
      }
    }
  }
}

TEST(BrotliDecoder, SmallInputsAndModes) {
  // Sizes 0 to 5 cover the empty stream and streams of a few bytes. The seed is the size itself.
  for (const std::size_t size : {0, 1, 2, 3, 4, 5, 17, 100, 1000}) {
    for (const int quality : {0, 1, 2, 5, 9, 11}) {
      // The mode only steers the encoder; every mode must decode back to the same bytes.
      for (const auto mode : {BROTLI_MODE_GENERIC, BROTLI_MODE_TEXT, BROTLI_MODE_FONT}) {
        const Bytes data = make_content(Content::prose, size, static_cast<std::uint32_t>(size));
        expect_round_trip(data, compress(data, quality, 16, mode),
                          "size " + std::to_string(size) + ", quality " + std::to_string(quality));
      }
    }
  }
}

// A repeat further back than a small window allows is a dictionary reference
// or a literal run there, and a plain copy in a large window.
TEST(BrotliDecoder, LongDistances) {
  // The second copy repeats the first at a distance of 614400 bytes. That is beyond the 2^18 - 16
  // byte window of lgwin 18 but inside that of lgwin 24.
  Bytes block = make_content(Content::random_bytes, 600 * 1024, 7);
  Bytes data = block;
  data.insert(data.end(), block.begin(), block.end());
  for (const int window : {18, 24}) {
    expect_round_trip(data, compress(data, 5, window), "window " + std::to_string(window));
  }
}

// Flushes end meta-blocks early (incompressible chunks become uncompressed
// meta-blocks, empty flushes add empty ones) and metadata meta-blocks are
// skipped without output.
Bytes compress_in_pieces(const Bytes& data, int quality, std::uint32_t seed) {
  // One encoder with window 18 serves every piece; it is destroyed only after the final FINISH.
  BrotliEncoderState* encoder = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_QUALITY, static_cast<std::uint32_t>(quality));
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_LGWIN, 18);
  Bytes out;
  // Runs one operation until all of its input is consumed and the encoder holds no pending output.
  // Each pass appends what fits in a 4096-byte chunk.
  auto run = [&](BrotliEncoderOperation operation, const std::uint8_t* input, std::size_t size) {
    std::size_t available_in = size;
    do {
      std::uint8_t chunk[4096];
      std::uint8_t* next_out = chunk;
      std::size_t available_out = sizeof chunk;
      if (!BrotliEncoderCompressStream(encoder, operation, &available_in, &input, &available_out, &next_out,
                                       nullptr)) {
        ADD_FAILURE() << "encoder refused operation " << operation;
        return;
      }
      out.insert(out.end(), chunk, next_out);
    } while (available_in > 0 || BrotliEncoderHasMoreOutput(encoder));
  };
  std::mt19937 rng(seed);
  const Bytes metadata = make_content(Content::random_bytes, 300, seed);
  std::size_t at = 0;
  while (at < data.size()) {
    // Each piece is 1 to 5000 bytes, capped by what remains, so the last piece may be shorter.
    const std::size_t piece = std::min<std::size_t>(data.size() - at, 1 + rng() % 5000);
    run(BROTLI_OPERATION_PROCESS, data.data() + at, piece);
    at += piece;
    // Three cases in four flush, and two of those then add a metadata block. The first adds 1 to
    // 300 bytes of metadata and the second an empty one; the fourth case leaves the stream
    // running.
    switch (rng() % 4) {
      case 0: run(BROTLI_OPERATION_FLUSH, nullptr, 0); break;
      case 1:
        run(BROTLI_OPERATION_FLUSH, nullptr, 0);
        run(BROTLI_OPERATION_EMIT_METADATA, metadata.data(), 1 + rng() % metadata.size());
        break;
      case 2:
        run(BROTLI_OPERATION_FLUSH, nullptr, 0);
        run(BROTLI_OPERATION_EMIT_METADATA, metadata.data(), 0);
        break;
      default: break;
    }
  }
  // FINISH writes the final meta-block. Without it the stream would end without a last block.
  run(BROTLI_OPERATION_FINISH, nullptr, 0);
  BrotliEncoderDestroyInstance(encoder);
  return out;
}

TEST(BrotliDecoder, FlushedStreamsWithMetadata) {
  // Random bytes after the prose make the later chunks incompressible.
  Bytes data = make_content(Content::prose, 40000, 1);
  const Bytes noise = make_content(Content::random_bytes, 40000, 2);
  data.insert(data.end(), noise.begin(), noise.end());
  for (const int quality : {0, 1, 4, 6, 11}) {
    const Bytes stream = compress_in_pieces(data, quality, static_cast<std::uint32_t>(quality));
    // The reference must accept the stream first, so a bad fixture is not blamed on decompress.
    ASSERT_EQ(reference_decompress(stream), data);
    expect_round_trip(data, stream, "quality " + std::to_string(quality));
  }
}

// Hand-made streams, written bit by bit from the least significant end.
class BitWriter {
 public:
  // Bit i of value goes to bit used_ % 8 of the last byte, and a zero byte is appended whenever
  // used_ reaches a multiple of 8. For example, put(1, 1).put(3, 2) yields the single byte 0x07.
  BitWriter& put(std::uint32_t value, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i) {
      if (used_ % 8 == 0) {
        bytes_.push_back(0);
      }
      bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << (used_ % 8));
      ++used_;
    }
    return *this;
  }
  // Returns a copy, and any unwritten high bits of the last byte stay zero.
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  unsigned used_ = 0;
};

TEST(BrotliDecoder, RejectsMalformedStreams) {
  // Window 16, then one uncompressed meta-block of `length` bytes "ab..." and
  // an empty last meta-block.
  auto uncompressed = [](unsigned length, unsigned padding) {
    BitWriter w;
    // The header fields take 1 + 1 + 2 + 16 + 1 = 21 bits, so the 3 padding bits bring it to a
    // byte boundary before the raw bytes. Any nonzero padding value must be refused.
    w.put(0, 1).put(0, 1).put(0, 2).put(length - 1, 16).put(1, 1).put(padding, 3);
    Bytes bytes = w.bytes();
    for (unsigned i = 0; i < length; ++i) {
      bytes.push_back(static_cast<std::uint8_t>('a' + i));
    }
    bytes.push_back(0x03);  // ISLAST, ISLASTEMPTY
    return bytes;
  };
  // The well-formed variant decodes, so each case below differs from a valid stream by its one
  // defect.
  ASSERT_EQ(decompress(uncompressed(2, 0)), Bytes({'a', 'b'}));

  struct Case {
    const char* name;
    Bytes stream;
    const char* error;
  };
  // A single zero byte after the final meta-block must be refused as data after the end.
  Bytes trailing = uncompressed(2, 0);
  trailing.push_back(0);
  Bytes short_raw = uncompressed(5, 0);
  // Of 9 bytes (3 header, 5 raw, 1 end), 6 remain: the header and only 3 of the 5 declared raw
  // bytes.
  short_raw.resize(short_raw.size() - 3);
  // Each stream must be refused with a message containing the substring, and libbrotli must reject
  // it too.
  const Case cases[] = {
      {"empty input", {}, "truncated"},
      {"large-window marker", BitWriter().put(1, 1).put(0, 3).put(1, 3).put(3, 2).bytes(), "large-window"},
      {"nonzero padding before raw bytes", uncompressed(2, 5), "padding"},
      {"nonzero padding at the end", {0x06 | 0x80}, "padding"},
      {"data after the end", trailing, "after the end"},
      {"raw bytes cut short", short_raw, "truncated"},
      {"length with a zero top nibble", BitWriter().put(0, 1).put(0, 1).put(1, 2).put(0, 20).bytes(), "nibble"},
      {"metadata reserved bit", BitWriter().put(0, 1).put(0, 1).put(3, 2).put(1, 1).bytes(), "reserved"},
      {"metadata length with a zero top byte",
       BitWriter().put(0, 1).put(0, 1).put(3, 2).put(0, 1).put(2, 2).put(5, 8).put(0, 8).bytes(), "superfluous"},
  };
  for (const auto& c : cases) {
    const auto result = decompress(c.stream);
    ASSERT_FALSE(result.has_value()) << c.name;
    // Matching a substring lets the full wording of the message vary.
    EXPECT_NE(result.error().message.find(c.error), std::string::npos) << c.name << ": " << result.error().message;
    EXPECT_FALSE(reference_decompress(c.stream).has_value()) << c.name;
  }
}

// The limit is inclusive: exactly the decoded size passes, and one byte less fails with a message
// mentioning the limit.
TEST(BrotliDecoder, OutputLimit) {
  const Bytes data = make_content(Content::prose, 100000, 3);
  const Bytes stream = compress(data, 9, 22);
  EXPECT_TRUE(decompress(stream, data.size()).has_value());
  const auto limited = decompress(stream, data.size() - 1);
  ASSERT_FALSE(limited.has_value());
  EXPECT_NE(limited.error().message.find("limit"), std::string::npos);
}

// Five streams with different qualities, windows and content, one of them built with flushes and
// metadata, serve as the fixtures for the damage tests.
std::vector<Bytes> damage_fixtures() {
  const Bytes prose = make_content(Content::prose, 6000, 11);
  const Bytes mixed = [] {
    Bytes data = make_content(Content::structured, 3000, 12);
    const Bytes letters = make_content(Content::random_letters, 3000, 13);
    data.insert(data.end(), letters.begin(), letters.end());
    return data;
  }();
  return {compress(prose, 11, 22), compress(prose, 5, 16), compress(mixed, 9, 10), compress(mixed, 1, 18),
          compress_in_pieces(prose, 4, 14)};
}

// Every proper prefix, from the empty one up to one byte short, must be refused; none may pass as
// a complete stream.
TEST(BrotliDecoder, RejectsEveryTruncation) {
  for (const Bytes& stream : damage_fixtures()) {
    for (std::size_t size = 0; size < stream.size(); ++size) {
      const auto result = decompress(std::span(stream).first(size));
      ASSERT_FALSE(result.has_value()) << "accepted " << size << " of " << stream.size() << " bytes";
    }
  }
}

// Damaged streams either fail or, when libbrotli accepts them too, give the
// same bytes; a stream that libbrotli accepts must not be refused.
TEST(BrotliDecoder, AgreesWithReferenceOnDamagedStreams) {
  // A fixed seed keeps the 600 trials per fixture, 3000 in all, the same on every run.
  std::mt19937 rng(2024);
  int accepted = 0;
  for (const Bytes& stream : damage_fixtures()) {
    for (int trial = 0; trial < 600; ++trial) {
      Bytes damaged = stream;
      // Each trial flips 1 to 3 single bits at random byte positions.
      for (unsigned flips = 1 + rng() % 3; flips > 0; --flips) {
        damaged[rng() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      }
      // A damaged length field can promise huge output, so 1 << 20 = 1048576 bytes caps it.
      const auto mine = decompress(damaged, 1 << 20);
      const auto reference = reference_decompress(damaged);
      if (mine) {
        ++accepted;
        ASSERT_TRUE(reference.has_value()) << "accepted a stream libbrotli rejects";
        ASSERT_TRUE(*mine == *reference) << "output differs from libbrotli's";
      } else {
        EXPECT_FALSE(mine.error().message.empty());
        // A refusal is allowed only when libbrotli also rejects the stream, or accepts it with
        // more output than the cap.
        ASSERT_FALSE(reference.has_value() && reference->size() <= (1 << 20))
            << "refused a stream libbrotli accepts: " << mine.error().message;
      }
    }
  }
  // Some flips land in literals or padding-free spots and still decode.
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace mirvo::brotli
