// Who the application is. Fixed at build time from cmake/identity.cmake.
#pragma once

#include "build_identity.h"

namespace mirvo::identity {

inline constexpr char product_name[] = MIRVO_PRODUCT_NAME;
inline constexpr char version[] = MIRVO_VERSION;
inline constexpr int version_major = MIRVO_VERSION_MAJOR;
inline constexpr int version_minor = MIRVO_VERSION_MINOR;
inline constexpr int version_patch = MIRVO_VERSION_PATCH;
// Names the single-instance objects and the browsing-data folder: changing it
// makes a different application that no longer finds the old one's data.
inline constexpr char identifier[] = MIRVO_IDENTIFIER;
inline constexpr char package_name[] = "mirvo-desktop";
inline constexpr char package_description[] = "Mirvo for Windows";

}  // namespace mirvo::identity
