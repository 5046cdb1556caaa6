#include "shell/brotli/decoder.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "shell/brotli/bit_reader.hpp"
#include "shell/brotli/context.hpp"
#include "shell/brotli/dictionary_word.hpp"
#include "shell/brotli/prefix_code.hpp"

namespace mirvo::brotli {

namespace {

using detail::BitReader;
using detail::CodeEntry;
using detail::ContextMode;
using detail::ContextTables;
using detail::PrefixCodeSet;
using detail::read_symbol;

using Status = std::expected<void, DecodeError>;

std::unexpected<DecodeError> fail(const char* what) { return std::unexpected(DecodeError{what}); }

struct LengthCode {
  std::uint32_t base;
  std::uint8_t extra_bits;
};

constexpr std::array<LengthCode, 26> kBlockCountCodes = {{
    {1, 2},    {5, 2},    {9, 2},     {13, 2},    {17, 3},    {25, 3},    {33, 3},    {41, 3},    {49, 4},
    {65, 4},   {81, 4},   {97, 4},    {113, 5},   {145, 5},   {177, 5},   {209, 5},   {241, 6},   {305, 6},
    {369, 7},  {497, 8},  {753, 9},   {1265, 10}, {2289, 11}, {4337, 12}, {8433, 13}, {16625, 24},
}};

constexpr std::array<LengthCode, 24> kInsertLengthCodes = {{
    {0, 0},   {1, 0},   {2, 0},   {3, 0},   {4, 0},    {5, 0},    {6, 1},    {8, 1},
    {10, 2},  {14, 2},  {18, 3},  {26, 3},  {34, 4},   {50, 4},   {66, 5},   {98, 5},
    {130, 6}, {194, 7}, {322, 8}, {578, 9}, {1090, 10}, {2114, 12}, {6210, 14}, {22594, 24},
}};

constexpr std::array<LengthCode, 24> kCopyLengthCodes = {{
    {2, 0},   {3, 0},   {4, 0},   {5, 0},   {6, 0},    {7, 0},    {8, 0},    {9, 0},
    {10, 1},  {12, 1},  {14, 2},  {18, 2},  {22, 3},   {30, 3},   {38, 4},   {54, 4},
    {70, 5},  {102, 5}, {134, 6}, {198, 7}, {326, 8},  {582, 9},  {1094, 10}, {2118, 24},
}};

// Each group of 64 insert-and-copy symbols combines a range of insert codes
// with a range of copy codes; the first two groups reuse the last distance.
struct CommandCell {
  std::uint8_t insert_base;
  std::uint8_t copy_base;
};
constexpr std::array<CommandCell, 11> kCommandCells = {{
    {0, 0}, {0, 8}, {0, 0}, {0, 8}, {8, 0}, {8, 8}, {0, 16}, {16, 0}, {8, 16}, {16, 8}, {16, 16},
}};

constexpr unsigned kLiteralAlphabet = 256;
constexpr unsigned kCommandAlphabet = 704;
constexpr unsigned kBlockCountAlphabet = 26;
constexpr unsigned kLiteralContexts = 64;
constexpr unsigned kDistanceContexts = 4;
constexpr std::uint32_t kUnlimitedBlock = 0xFFFFFFFF;

// One of the three kinds of blocks (literals, commands, distances).
struct BlockCategory {
  std::uint32_t type_count = 1;
  std::uint32_t type = 0;
  std::uint32_t previous_type = 1;
  std::uint32_t remaining = kUnlimitedBlock;
  PrefixCodeSet codes;  // the block type code, then the block count code
};

class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> input, std::size_t max_output) : reader_(input), max_output_(max_output) {}

  std::expected<std::vector<std::uint8_t>, DecodeError> run() {
    if (auto window = read_window(); !window) {
      return std::unexpected(window.error());
    }
    bool last = false;
    while (!last) {
      if (auto block = read_meta_block(last); !block) {
        return std::unexpected(block.error());
      }
    }
    if (!reader_.skip_padding()) {
      return fail("nonzero padding after the last meta-block");
    }
    if (reader_.overrun()) {
      return fail("truncated stream");
    }
    if (!reader_.remaining_bytes().empty()) {
      return fail("data after the end of the stream");
    }
    output_.resize(size_);
    return std::move(output_);
  }

 private:
  Status read_window() {
    if (reader_.read(1) == 0) {
      window_bits_ = 16;
    } else if (const unsigned n = reader_.read(3); n != 0) {
      window_bits_ = 17 + n;
    } else if (const unsigned m = reader_.read(3); m == 1) {
      return fail("large-window streams are not supported");
    } else {
      window_bits_ = m == 0 ? 17 : 8 + m;
    }
    window_size_ = (std::size_t{1} << window_bits_) - 16;
    return {};
  }

  Status read_meta_block(bool& last) {
    last = reader_.read(1) != 0;
    if (last && reader_.read(1) != 0) {
      return {};  // the stream ends with an empty meta-block
    }
    const unsigned nibbles_code = reader_.read(2);
    if (nibbles_code == 3) {
      return skip_metadata();
    }
    const unsigned nibbles = nibbles_code + 4;
    std::size_t length = 0;
    for (unsigned i = 0; i < nibbles; ++i) {
      const unsigned nibble = reader_.read(4);
      if (i + 1 == nibbles && nibbles > 4 && nibble == 0) {
        return fail("meta-block length has a superfluous zero nibble");
      }
      length |= std::size_t{nibble} << (4 * i);
    }
    length += 1;
    if (reader_.overrun()) {
      return fail("truncated meta-block header");
    }
    if (length > max_output_ - size_) {
      return fail("output exceeds the size limit");
    }
    if (!last && reader_.read(1) != 0) {
      return copy_uncompressed(length);
    }
    if (auto header = read_compressed_header(); !header) {
      return header;
    }
    return decode_commands(size_ + length);
  }

  Status skip_metadata() {
    if (reader_.read(1) != 0) {
      return fail("reserved bit set in a metadata meta-block");
    }
    const unsigned length_bytes = reader_.read(2);
    std::size_t length = 0;
    for (unsigned i = 0; i < length_bytes; ++i) {
      const unsigned byte = reader_.read(8);
      if (i + 1 == length_bytes && length_bytes > 1 && byte == 0) {
        return fail("metadata length has a superfluous zero byte");
      }
      length |= std::size_t{byte} << (8 * i);
    }
    if (length_bytes > 0) {
      length += 1;
    }
    return raw_bytes(length, RawBytes::skip);
  }

  Status copy_uncompressed(std::size_t length) { return raw_bytes(length, RawBytes::copy); }

  enum class RawBytes { skip, copy };

  // Moves to the byte boundary and past `length` raw bytes, appending them to
  // the output when asked to.
  Status raw_bytes(std::size_t length, RawBytes use) {
    if (!reader_.skip_padding()) {
      return fail("nonzero padding before raw bytes");
    }
    if (reader_.overrun()) {
      return fail("truncated stream");
    }
    const auto bytes = reader_.remaining_bytes();
    if (bytes.size() < length) {
      return fail("truncated raw bytes");
    }
    if (use == RawBytes::copy) {
      reserve(length);
      std::memcpy(output_.data() + size_, bytes.data(), length);
      size_ += length;
    }
    reader_.jump_to_byte(reader_.byte_position() + length);
    return {};
  }

  static unsigned read_small_count(BitReader& reader) {
    if (reader.read(1) == 0) {
      return 1;
    }
    const unsigned bits = reader.read(3);
    return bits == 0 ? 2 : (1u << bits) + reader.read(bits) + 1;
  }

  std::uint32_t read_block_count(const CodeEntry* code) {
    const LengthCode& count = kBlockCountCodes[read_symbol(code, reader_)];
    return count.base + reader_.read(count.extra_bits);
  }

  Status read_block_category(BlockCategory& category) {
    category.type_count = read_small_count(reader_);
    category.type = 0;
    category.previous_type = 1;
    category.remaining = kUnlimitedBlock;
    category.codes.clear();
    if (category.type_count < 2) {
      return {};
    }
    if (auto read = category.codes.read(reader_, category.type_count + 2); !read) {
      return read;
    }
    if (auto read = category.codes.read(reader_, kBlockCountAlphabet); !read) {
      return read;
    }
    category.remaining = read_block_count(category.codes.code(1));
    return {};
  }

  void switch_block(BlockCategory& category) {
    const std::uint32_t symbol = read_symbol(category.codes.code(0), reader_);
    std::uint32_t type;
    if (symbol == 0) {
      type = category.previous_type;
    } else if (symbol == 1) {
      type = (category.type + 1) % category.type_count;
    } else {
      type = symbol - 2;
    }
    category.previous_type = category.type;
    category.type = type;
    category.remaining = read_block_count(category.codes.code(1));
  }

  Status read_context_map(std::vector<std::uint8_t>& map, std::size_t size, unsigned trees) {
    map.assign(size, 0);
    if (trees < 2) {
      return {};
    }
    const unsigned max_run_prefix = reader_.read(1) != 0 ? reader_.read(4) + 1 : 0;
    scratch_codes_.clear();
    if (auto read = scratch_codes_.read(reader_, trees + max_run_prefix); !read) {
      return read;
    }
    const CodeEntry* code = scratch_codes_.code(0);
    for (std::size_t i = 0; i < size;) {
      if (reader_.overrun()) {
        return fail("truncated context map");
      }
      const std::uint32_t symbol = read_symbol(code, reader_);
      if (symbol == 0) {
        map[i++] = 0;
      } else if (symbol <= max_run_prefix) {
        const std::size_t run = (std::size_t{1} << symbol) + reader_.read(symbol);
        if (run > size - i) {
          return fail("context map run past its end");
        }
        i += run;  // already zero
      } else {
        map[i++] = static_cast<std::uint8_t>(symbol - max_run_prefix);
      }
    }
    if (reader_.read(1) != 0) {
      // Inverse move-to-front: each value is an index into a list of
      // recently used values.
      std::array<std::uint8_t, 256> recent;
      for (unsigned i = 0; i < 256; ++i) {
        recent[i] = static_cast<std::uint8_t>(i);
      }
      for (auto& value : map) {
        const std::uint8_t index = value;
        value = recent[index];
        std::memmove(recent.data() + 1, recent.data(), index);
        recent[0] = value;
      }
    }
    return {};
  }

  Status read_codes(PrefixCodeSet& codes, std::size_t count, unsigned alphabet) {
    codes.clear();
    for (std::size_t i = 0; i < count; ++i) {
      if (auto read = codes.read(reader_, alphabet); !read) {
        return read;
      }
      if (reader_.overrun()) {
        return fail("truncated prefix code");
      }
    }
    return {};
  }

  Status read_compressed_header() {
    for (BlockCategory* category : {&literal_blocks_, &command_blocks_, &distance_blocks_}) {
      if (auto read = read_block_category(*category); !read) {
        return read;
      }
    }
    postfix_bits_ = reader_.read(2);
    direct_codes_ = reader_.read(4) << postfix_bits_;

    context_modes_.resize(literal_blocks_.type_count);
    for (auto& mode : context_modes_) {
      mode = static_cast<ContextMode>(reader_.read(2));
    }
    const unsigned literal_trees = read_small_count(reader_);
    if (auto read = read_context_map(literal_map_, std::size_t{kLiteralContexts} * literal_blocks_.type_count,
                                     literal_trees);
        !read) {
      return read;
    }
    const unsigned distance_trees = read_small_count(reader_);
    if (auto read = read_context_map(distance_map_,
                                     std::size_t{kDistanceContexts} * distance_blocks_.type_count, distance_trees);
        !read) {
      return read;
    }
    if (reader_.overrun()) {
      return fail("truncated meta-block header");
    }
    if (auto read = read_codes(literal_codes_, literal_trees, kLiteralAlphabet); !read) {
      return read;
    }
    if (auto read = read_codes(command_codes_, command_blocks_.type_count, kCommandAlphabet); !read) {
      return read;
    }
    const unsigned distance_alphabet = 16 + direct_codes_ + (48u << postfix_bits_);
    return read_codes(distance_codes_, distance_trees, distance_alphabet);
  }

  void select_literal_block() {
    const auto type = literal_blocks_.type;
    literal_context_ = &detail::context_tables(context_modes_[type]);
    literal_block_map_ = literal_map_.data() + std::size_t{type} * kLiteralContexts;
  }

  // Makes room for `count` more output bytes; the meta-block header has
  // already checked them against the size limit.
  void reserve(std::size_t count) {
    const std::size_t needed = size_ + count;
    if (needed > output_.size()) {
      const std::size_t grown = std::min(std::max({needed, output_.size() * 2, std::size_t{4096}}), max_output_);
      output_.resize(std::max(grown, needed));
    }
  }

  Status decode_commands(std::size_t end) {
    select_literal_block();
    while (size_ < end) {
      if (reader_.overrun()) {
        return fail("truncated stream");
      }
      if (command_blocks_.remaining == 0) {
        switch_block(command_blocks_);
      }
      --command_blocks_.remaining;
      const std::uint32_t command = read_symbol(command_codes_.code(command_blocks_.type), reader_);
      const CommandCell cell = kCommandCells[command >> 6];
      const LengthCode& insert = kInsertLengthCodes[cell.insert_base + ((command >> 3) & 7)];
      const LengthCode& copy = kCopyLengthCodes[cell.copy_base + (command & 7)];
      const std::size_t insert_length = insert.base + reader_.read(insert.extra_bits);
      const std::size_t copy_length = copy.base + reader_.read(copy.extra_bits);

      if (insert_length > end - size_) {
        return fail("literals run past the end of the meta-block");
      }
      if (insert_length > 0) {
        decode_literals(insert_length);
      }
      if (size_ == end) {
        break;
      }

      std::uint32_t distance_code = 0;
      if (command >= 128) {
        if (distance_blocks_.remaining == 0) {
          switch_block(distance_blocks_);
        }
        --distance_blocks_.remaining;
        const unsigned context = copy_length > 4 ? 3 : static_cast<unsigned>(copy_length) - 2;
        const auto tree = distance_map_[std::size_t{distance_blocks_.type} * kDistanceContexts + context];
        distance_code = read_symbol(distance_codes_.code(tree), reader_);
      }
      const std::int64_t distance = resolve_distance(distance_code);
      if (distance <= 0) {
        return fail("distance before the start of the output");
      }
      const std::size_t max_distance = std::min(window_size_, size_);
      if (static_cast<std::uint64_t>(distance) > max_distance) {
        if (auto word = copy_dictionary_word(copy_length, distance - max_distance - 1, end); !word) {
          return word;
        }
        continue;
      }
      if (copy_length > end - size_) {
        return fail("copy runs past the end of the meta-block");
      }
      if (distance_code != 0) {
        recent_distances_ = {static_cast<std::uint32_t>(distance), recent_distances_[0], recent_distances_[1],
                             recent_distances_[2]};
      }
      copy_back(static_cast<std::size_t>(distance), copy_length);
    }
    return {};
  }

  void decode_literals(std::size_t count) {
    reserve(count);
    std::uint8_t* out = output_.data();
    std::uint8_t last = size_ > 0 ? out[size_ - 1] : 0;
    std::uint8_t before_last = size_ > 1 ? out[size_ - 2] : 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (literal_blocks_.remaining == 0) {
        switch_block(literal_blocks_);
        select_literal_block();
      }
      --literal_blocks_.remaining;
      const unsigned context = literal_context_->first[last] | literal_context_->second[before_last];
      const auto literal = static_cast<std::uint8_t>(read_symbol(literal_codes_.code(literal_block_map_[context]), reader_));
      out[size_++] = literal;
      before_last = last;
      last = literal;
    }
  }

  std::int64_t resolve_distance(std::uint32_t code) {
    if (code < 16) {
      static constexpr std::array<std::int8_t, 6> kNearby = {-1, 1, -2, 2, -3, 3};
      if (code < 4) {
        return recent_distances_[code];
      }
      const std::int64_t origin = recent_distances_[code < 10 ? 0 : 1];
      return origin + kNearby[(code - 4) % 6];
    }
    if (code < 16 + direct_codes_) {
      return code - 15;
    }
    const std::uint32_t rest = code - direct_codes_ - 16;
    const unsigned extra_bits = 1 + (rest >> (postfix_bits_ + 1));
    const std::uint32_t high = rest >> postfix_bits_;
    const std::uint32_t low = rest & ((1u << postfix_bits_) - 1);
    const std::int64_t offset = ((std::int64_t{2} + (high & 1)) << extra_bits) - 4;
    return ((offset + reader_.read(extra_bits)) << postfix_bits_) + low + direct_codes_ + 1;
  }

  Status copy_dictionary_word(std::size_t length, std::int64_t word_id, std::size_t end) {
    detail::TransformedWord word;
    const auto size = word_id <= 0xFFFFFFF ? detail::transformed_word(static_cast<unsigned>(length),
                                                                      static_cast<std::uint32_t>(word_id), word)
                                           : std::nullopt;
    if (!size) {
      return fail("distance beyond the window names no dictionary word");
    }
    if (*size > end - size_) {
      return fail("dictionary word runs past the end of the meta-block");
    }
    if (*size == 0) {
      return {};  // a short word can lose every byte to its transform
    }
    reserve(*size);
    std::memcpy(output_.data() + size_, word.data(), *size);
    size_ += *size;
    return {};
  }

  void copy_back(std::size_t distance, std::size_t length) {
    reserve(length);
    std::uint8_t* out = output_.data() + size_;
    const std::uint8_t* from = out - distance;
    if (distance >= length) {
      std::memcpy(out, from, length);
    } else {
      for (std::size_t i = 0; i < length; ++i) {
        out[i] = from[i];
      }
    }
    size_ += length;
  }

  BitReader reader_;
  std::size_t max_output_;
  std::vector<std::uint8_t> output_;
  std::size_t size_ = 0;  // bytes of output_ written so far

  unsigned window_bits_ = 0;
  std::size_t window_size_ = 0;
  std::array<std::uint32_t, 4> recent_distances_ = {4, 11, 15, 16};

  BlockCategory literal_blocks_;
  BlockCategory command_blocks_;
  BlockCategory distance_blocks_;
  unsigned postfix_bits_ = 0;
  unsigned direct_codes_ = 0;
  std::vector<ContextMode> context_modes_;
  std::vector<std::uint8_t> literal_map_;
  std::vector<std::uint8_t> distance_map_;
  PrefixCodeSet literal_codes_;
  PrefixCodeSet command_codes_;
  PrefixCodeSet distance_codes_;
  PrefixCodeSet scratch_codes_;
  const ContextTables* literal_context_ = nullptr;
  const std::uint8_t* literal_block_map_ = nullptr;
};

}  // namespace

std::expected<std::vector<std::uint8_t>, DecodeError> decompress(std::span<const std::uint8_t> input,
                                                                 std::size_t max_output) {
  return Decoder(input, max_output).run();
}

}  // namespace mirvo::brotli
