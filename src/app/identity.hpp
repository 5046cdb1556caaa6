// Who the application is. Fixed at build time.
#pragma once

namespace mirvo::identity {

inline constexpr char product_name[] = "Mirvo";
inline constexpr char version[] = "1.0.0";
inline constexpr int version_major = 1;
inline constexpr int version_minor = 0;
inline constexpr int version_patch = 0;
// Names the single-instance objects and the browsing-data folder: changing it
// makes a different application that no longer finds the old one's data.
inline constexpr char identifier[] = "ru.tovrel.mirvo";
inline constexpr char package_name[] = "mirvo-desktop";
inline constexpr char package_description[] = "Mirvo for Windows";

}  // namespace mirvo::identity
