/*
 * Fills the span from getrandom, looping over short reads and EINTR, and aborts on any other
 * failure or a zero-byte return.
 */
#include "shell/gtk/system_random.hpp"

#include <errno.h>
#include <sys/random.h>

#include <cstdlib>

namespace mirvo::gtk {

void fill_system_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) std::abort();
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace mirvo::gtk
