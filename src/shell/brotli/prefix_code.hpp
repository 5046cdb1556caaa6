// Prefix codes: reading their description from the stream (simple and complex
// forms) and decoding symbols through two-level lookup tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "shell/brotli/bit_reader.hpp"
#include "shell/brotli/decoder.hpp"

namespace mirvo::brotli::detail {

// Codes up to this length resolve with one lookup; longer ones go through a
// second table chosen by their first kRootBits bits.
inline constexpr unsigned kRootBits = 8;

struct CodeEntry {
  std::uint16_t value = 0;    // the symbol, or the offset of a second-level table
  std::uint8_t length = 0;    // bits consumed by the symbol
  std::uint8_t sub_bits = 0;  // nonzero: index bits of the second-level table
};

// Several prefix codes kept back to back in one table, selected by index.
class PrefixCodeSet {
 public:
  void clear() {
    table_.clear();
    starts_.clear();
  }

  // Reads the description of one code over `alphabet_size` symbols and adds it.
  [[nodiscard]] std::expected<void, DecodeError> read(BitReader& reader, unsigned alphabet_size);

  std::size_t size() const { return starts_.size(); }
  const CodeEntry* code(std::size_t index) const { return table_.data() + starts_[index]; }

 private:
  void build(const std::vector<std::uint8_t>& lengths);

  std::vector<CodeEntry> table_;
  std::vector<std::size_t> starts_;
  // Scratch space, kept to avoid reallocating for every code.
  std::vector<std::uint8_t> lengths_;
  std::vector<std::uint16_t> reversed_;
};

inline std::uint32_t read_symbol(const CodeEntry* code, BitReader& reader) {
  reader.refill();
  const std::uint64_t bits = reader.peek();
  CodeEntry entry = code[bits & ((1u << kRootBits) - 1)];
  if (entry.sub_bits != 0) {
    entry = code[entry.value + ((bits >> kRootBits) & ((1u << entry.sub_bits) - 1))];
  }
  reader.skip(entry.length);
  return entry.value;
}

}  // namespace mirvo::brotli::detail
