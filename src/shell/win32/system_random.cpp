#include "shell/win32/system_random.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>

namespace mirvo::win32 {

void fill_system_random(std::span<std::uint8_t> bytes) {
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    std::abort();
  }
}

}  // namespace mirvo::win32
