// The system's cryptographically secure random source.
#pragma once

#include <cstdint>
#include <span>

namespace mirvo::win32 {

// Fills `bytes` from the system's preferred random generator. Ends the
// process should Windows refuse: nothing may go on with guessable bytes.
void fill_system_random(std::span<std::uint8_t> bytes);

}  // namespace mirvo::win32
