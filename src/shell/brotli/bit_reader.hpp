// Reads the compressed stream least significant bit first. Past the end of the
// input it supplies zero bits instead of touching memory it does not own; the
// decoder asks `overrun()` at its checkpoints and reports truncation then.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace mirvo::brotli::detail {

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> input) : data_(input.data()), size_(input.size()) {}

  // Guarantees at least 56 bits in the buffer.
  void refill() {
    if (count_ > 56) {
      return;
    }
    if (next_ + 8 <= size_) {
      std::uint64_t word;
      std::memcpy(&word, data_ + next_, 8);
      word = to_little_endian(word);
      const unsigned bytes = (63 - count_) >> 3;
      buffer_ |= word << count_;
      next_ += bytes;
      count_ += bytes * 8;
      return;
    }
    while (count_ <= 56) {
      const std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
      buffer_ |= byte << count_;
      ++next_;
      count_ += 8;
    }
  }

  // The next bits without consuming them; valid for up to 56 bits after refill().
  std::uint64_t peek() const { return buffer_; }

  void skip(unsigned bits) {
    buffer_ >>= bits;
    count_ -= bits;
  }

  // Reads up to 24 bits.
  std::uint32_t read(unsigned bits) {
    refill();
    const auto value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << bits) - 1));
    skip(bits);
    return value;
  }

  std::uint64_t bits_consumed() const { return std::uint64_t{next_} * 8 - count_; }
  bool overrun() const { return bits_consumed() > std::uint64_t{size_} * 8; }

  // Discards the bits up to the next byte boundary; returns false unless they
  // were all zero, as the format requires of padding.
  bool skip_padding() {
    const unsigned pad = static_cast<unsigned>((8 - bits_consumed() % 8) % 8);
    return read(pad) == 0;
  }

  // At a byte boundary: the bytes not yet consumed. Whoever takes some of them
  // as raw bytes moves the reader past them with jump_to_byte().
  std::size_t byte_position() const { return static_cast<std::size_t>(bits_consumed() / 8); }
  std::span<const std::uint8_t> remaining_bytes() const {
    const std::size_t at = byte_position();
    return at < size_ ? std::span(data_ + at, size_ - at) : std::span<const std::uint8_t>();
  }
  void jump_to_byte(std::size_t position) {
    next_ = position;
    buffer_ = 0;
    count_ = 0;
  }

 private:
  static std::uint64_t to_little_endian(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) {
      return __builtin_bswap64(word);
    }
    return word;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;  // index of the next byte to load into the buffer
  std::uint64_t buffer_ = 0;
  unsigned count_ = 0;  // valid bits in buffer_
};

}  // namespace mirvo::brotli::detail
