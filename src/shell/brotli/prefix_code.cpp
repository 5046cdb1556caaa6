/*
 * Turns prefix code descriptions into per-symbol code lengths, then into canonical two-level
 * lookup tables appended to one shared table that `read_symbol` walks. The simple form lists up to
 * four symbols with fixed length shapes. The complex form first reads the lengths of a code-length
 * code through a fixed 4-bit code and builds a temporary set from them. It then decodes the symbol
 * lengths, with repeat symbols 16 and 17, until the 2^15 code space is filled. A lone symbol is
 * marked with length 16, so every lookup yields it without consuming bits.
 */
#include "shell/brotli/prefix_code.hpp"

#include <algorithm>
#include <array>

namespace mirvo::brotli::detail {

namespace {

constexpr unsigned kMaxCodeLength = 15;
constexpr unsigned kCodeLengthAlphabet = 18;
constexpr unsigned kRepeatPrevious = 16;
constexpr unsigned kRepeatZero = 17;

// The order in which the lengths of the code-length code are stored.
constexpr std::array<std::uint8_t, kCodeLengthAlphabet> kCodeLengthOrder = {1,  2, 3,  4,  0,  5,  17, 6,  16,
                                                                            7,  8, 9,  10, 11, 12, 13, 14, 15};

std::unexpected<DecodeError> fail(const char* what) { return std::unexpected(DecodeError{what}); }

// The lengths of the code-length code use a fixed code of their own:
// indexed by the next four bits, the symbol (0..5) and its bit length.
struct FixedCode {
  std::uint8_t symbol;
  std::uint8_t length;
};
// Indexed by the next four stream bits; the 2-bit codes repeat every four entries so any following
// bits are ignored.
constexpr std::array<FixedCode, 16> kCodeLengthLengthCode = {{
    {0, 2}, {4, 2}, {3, 2}, {2, 3}, {0, 2}, {4, 2}, {3, 2}, {1, 4},
    {0, 2}, {4, 2}, {3, 2}, {2, 3}, {0, 2}, {4, 2}, {3, 2}, {5, 4},
}};

// Smallest width that can hold every symbol: 256 gives 8, 257 gives 9, 1 gives 0.
unsigned alphabet_bits(unsigned alphabet_size) {
  unsigned bits = 0;
  while ((1u << bits) < alphabet_size) {
    ++bits;
  }
  return bits;
}

// For example, code 0b011 of length 3 becomes 0b110.
std::uint32_t reverse_bits(std::uint32_t code, unsigned length) {
  std::uint32_t reversed = 0;
  for (unsigned i = 0; i < length; ++i) {
    reversed = (reversed << 1) | ((code >> i) & 1);
  }
  return reversed;
}

std::expected<void, DecodeError> read_simple_lengths(BitReader& reader, unsigned alphabet_size,
                                                     std::vector<std::uint8_t>& lengths) {
  // Two bits give 1 to 4 listed symbols.
  const unsigned count = reader.read(2) + 1;
  const unsigned bits = alphabet_bits(alphabet_size);
  std::array<std::uint32_t, 4> symbols{};
  for (unsigned i = 0; i < count; ++i) {
    symbols[i] = reader.read(bits);
    if (symbols[i] >= alphabet_size) {
      return fail("prefix code symbol outside its alphabet");
    }
    for (unsigned j = 0; j < i; ++j) {
      if (symbols[j] == symbols[i]) {
        return fail("prefix code lists a symbol twice");
      }
    }
  }
  // Lengths go to the symbols in the order they were listed; the canonical
  // code then orders symbols of equal length by value.
  std::array<std::uint8_t, 4> shape{};
  switch (count) {
    case 1: shape = {0}; break;
    case 2: shape = {1, 1}; break;
    case 3: shape = {1, 2, 2}; break;
    // Four symbols take one extra bit that picks between two length shapes.
    default: shape = reader.read(1) == 0 ? std::array<std::uint8_t, 4>{2, 2, 2, 2} : std::array<std::uint8_t, 4>{1, 2, 3, 3};
  }
  for (unsigned i = 0; i < count; ++i) {
    lengths[symbols[i]] = shape[i];
  }
  if (count == 1) {
    // A single symbol takes no bits; mark it so the table builder sees it.
    lengths[symbols[0]] = kMaxCodeLength + 1;
  }
  return {};
}

}  // namespace

std::expected<void, DecodeError> PrefixCodeSet::read(BitReader& reader, unsigned alphabet_size) {
  lengths_.assign(alphabet_size, 0);
  // A value of 1 selects the simple form; 0, 2 or 3 is the complex form, leaving that many leading
  // entries of `kCodeLengthOrder` at zero.
  const unsigned skip = reader.read(2);
  if (skip == 1) {
    if (auto read = read_simple_lengths(reader, alphabet_size, lengths_); !read) {
      return read;
    }
    build(lengths_);
    return {};
  }

  // Complex form: first the lengths of the code-length code.
  std::array<std::uint8_t, kCodeLengthAlphabet> code_length_lengths{};
  // Code space 32 serves lengths up to 5; a length L uses 32 >> L, and reading stops once the
  // space is used up.
  int space = 32;
  unsigned nonzero = 0;
  for (unsigned i = skip; i < kCodeLengthAlphabet && space > 0; ++i) {
    reader.refill();
    const FixedCode fixed = kCodeLengthLengthCode[reader.peek() & 15];
    reader.skip(fixed.length);
    code_length_lengths[kCodeLengthOrder[i]] = fixed.symbol;
    if (fixed.symbol != 0) {
      space -= 32 >> fixed.symbol;
      ++nonzero;
    }
  }
  // A single nonzero length is accepted without filling the space; otherwise the space must end
  // exactly at zero, so over-full codes fail too.
  if (nonzero != 1 && space != 0) {
    return fail("incomplete code-length code");
  }
  std::vector<std::uint8_t> code_length_code_lengths(code_length_lengths.begin(), code_length_lengths.end());
  if (nonzero == 1) {
    for (auto& length : code_length_code_lengths) {
      if (length != 0) {
        length = kMaxCodeLength + 1;
      }
    }
  }
  PrefixCodeSet code_length_code;
  code_length_code.build(code_length_code_lengths);
  const CodeEntry* lengths_code = code_length_code.code(0);

  // Then the symbol lengths, until they fill the code space exactly.
  unsigned symbol = 0;
  // Repeat symbol 16 before any nonzero length repeats 8.
  unsigned previous_length = 8;
  unsigned repeat = 0;
  unsigned repeat_length = 0;
  int code_space = 1 << kMaxCodeLength;
  while (symbol < alphabet_size && code_space > 0) {
    // Checked before each symbol so a truncated stream fails instead of looping on exhausted
    // input.
    if (reader.overrun()) {
      return fail("truncated prefix code");
    }
    const unsigned length = read_symbol(lengths_code, reader);
    // A literal length ends any run, so the next repeat symbol starts fresh.
    if (length < kRepeatPrevious) {
      repeat = 0;
      lengths_[symbol++] = static_cast<std::uint8_t>(length);
      if (length != 0) {
        previous_length = length;
        code_space -= (1 << kMaxCodeLength) >> length;
      }
      continue;
    }
    const unsigned extra_bits = length == kRepeatPrevious ? 2 : 3;
    const unsigned new_length = length == kRepeatPrevious ? previous_length : 0;
    // Switching between repeating zeros and repeating a length, or to a different length, starts a
    // new run.
    if (repeat_length != new_length) {
      repeat = 0;
      repeat_length = new_length;
    }
    const unsigned old_repeat = repeat;
    if (repeat > 0) {
      // Consecutive repeat symbols extend the run: 16 with bits 1 gives 4, then 16 with bits 2
      // gives (4 - 2) << 2 + 2 + 3 = 13, adding 9.
      repeat = (repeat - 2) << extra_bits;
    }
    repeat += reader.read(extra_bits) + 3;
    const unsigned added = repeat - old_repeat;
    // `symbol` is below `alphabet_size` here, so the subtraction cannot wrap.
    if (added > alphabet_size - symbol) {
      return fail("prefix code lengths run past the alphabet");
    }
    std::fill_n(lengths_.begin() + symbol, added, static_cast<std::uint8_t>(repeat_length));
    symbol += added;
    if (repeat_length != 0) {
      code_space -= static_cast<int>(added) * ((1 << kMaxCodeLength) >> repeat_length);
    }
  }
  // Over-full lengths drive `code_space` negative, end the loop and fail here.
  if (code_space != 0) {
    return fail("prefix code lengths do not form a complete code");
  }
  build(lengths_);
  return {};
}

// Lengths are those of a complete code, or a single symbol marked with
// kMaxCodeLength + 1, which decodes without consuming bits.
void PrefixCodeSet::build(const std::vector<std::uint8_t>& lengths) {
  // Each code is appended after the previous ones; `starts_` records where its root begins for
  // `code()`.
  const std::size_t base = table_.size();
  starts_.push_back(base);
  constexpr unsigned root_size = 1u << kRootBits;
  table_.resize(base + root_size);
  CodeEntry* root = table_.data() + base;

  std::array<std::uint16_t, kMaxCodeLength + 2> count{};
  for (const auto length : lengths) {
    ++count[length];
  }
  // Single-symbol code: every root entry returns the symbol with length 0, so decoding consumes
  // nothing.
  if (count[kMaxCodeLength + 1] != 0) {
    const auto symbol = static_cast<std::uint16_t>(
        std::find(lengths.begin(), lengths.end(), kMaxCodeLength + 1) - lengths.begin());
    std::fill_n(root, root_size, CodeEntry{symbol, 0, 0});
    return;
  }

  // The first code of each length, as in any canonical prefix code.
  std::array<std::uint32_t, kMaxCodeLength + 1> next_code{};
  std::uint32_t code = 0;
  // Zeroing `count[0]` keeps unused symbols from shifting the first codes.
  count[0] = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    // Lengths {1, 2, 2} give a count of 1 at length 1 and 2 at length 2, so the first 2-bit code
    // is (0 + 1) << 1 = 2, and the codes are 0, 10 and 11.
    code = (code + count[length - 1]) << 1;
    next_code[length] = code;
  }

  // Reversed codes, because the stream delivers each code's first bit lowest.
  std::vector<std::uint16_t>& reversed = reversed_;
  reversed.assign(lengths.size(), 0);
  std::array<std::uint8_t, root_size> sub_bits{};
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) {
      continue;
    }
    reversed[symbol] = static_cast<std::uint16_t>(reverse_bits(next_code[length]++, length));
    // Codes longer than the root share a slot by their low 8 reversed bits; the longest of them
    // sizes that slot's second-level table.
    if (length > kRootBits) {
      auto& bits = sub_bits[reversed[symbol] & (root_size - 1)];
      bits = std::max<std::uint8_t>(bits, static_cast<std::uint8_t>(length - kRootBits));
    }
  }
  for (unsigned index = 0; index < root_size; ++index) {
    if (sub_bits[index] != 0) {
      // The offset is relative to `base`, because `read_symbol` adds `value` to the pointer
      // returned by `code()`.
      const std::size_t offset = table_.size() - base;
      table_.resize(table_.size() + (std::size_t{1} << sub_bits[index]));
      table_[base + index] = CodeEntry{static_cast<std::uint16_t>(offset), 0, sub_bits[index]};
    }
  }
  // Taken only after all resizes, since growing `table_` may move its storage.
  CodeEntry* codes = table_.data() + base;
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) {
      continue;
    }
    const CodeEntry entry{static_cast<std::uint16_t>(symbol), static_cast<std::uint8_t>(length), 0};
    if (length <= kRootBits) {
      // A short code fills every root slot whose low `length` bits match it, a stride of 2^length
      // apart; length 3 fills 32 slots.
      for (unsigned i = reversed[symbol]; i < root_size; i += 1u << length) {
        codes[i] = entry;
      }
      continue;
    }
    const CodeEntry& link = codes[reversed[symbol] & (root_size - 1)];
    CodeEntry* sub = codes + link.value;
    const unsigned sub_size = 1u << link.sub_bits;
    // Second-level entries are indexed by the bits after the first 8, so a code shorter than the
    // table's width fills every 2^(length - 8)th entry.
    for (unsigned i = reversed[symbol] >> kRootBits; i < sub_size; i += 1u << (length - kRootBits)) {
      sub[i] = entry;
    }
  }
}

}  // namespace mirvo::brotli::detail
