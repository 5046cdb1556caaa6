// Literal context: which of a block type's 64 literal codes applies is chosen
// from the two previous output bytes, in one of four ways.
#pragma once

#include <array>
#include <cstdint>

namespace mirvo::brotli::detail {

enum class ContextMode : std::uint8_t { lsb6 = 0, msb6 = 1, utf8 = 2, sign = 3 };

// The context id is first[p1] | second[p2], p1 being the last output byte.
struct ContextTables {
  std::array<std::uint8_t, 256> first;
  std::array<std::uint8_t, 256> second;
};

const ContextTables& context_tables(ContextMode mode);

}  // namespace mirvo::brotli::detail
