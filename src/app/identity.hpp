// Who the application is, as the program's code needs it. Fixed at build time
// from cmake/identity.cmake, which also holds what only the build reads: the
// version's three numbers (the Windows version resource) and the package's
// name (the packages and the installer).
#pragma once

#include "build_identity.h"

namespace mirvo::identity {

inline constexpr char product_name[] = MIRVO_PRODUCT_NAME;
inline constexpr char version[] = MIRVO_VERSION;
// Names the single-instance objects and the browsing-data folder: changing it
// makes a different application that no longer finds the old one's data.
inline constexpr char identifier[] = MIRVO_IDENTIFIER;

}  // namespace mirvo::identity
