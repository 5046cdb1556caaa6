// The system's cryptographically secure random source.
#pragma once

#include <cstdint>
#include <span>

namespace mirvo::gtk {

// Fills `bytes` from the kernel's random source (getrandom), waiting for it
// to be seeded. Ends the process should the kernel refuse: nothing may go on
// with guessable bytes.
void fill_system_random(std::span<std::uint8_t> bytes);

}  // namespace mirvo::gtk
