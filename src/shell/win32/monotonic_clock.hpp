// The monotonic clock of the Windows backend.
#pragma once

#include <windows.h>

#include <chrono>

namespace mirvo::win32 {

// The system's tick count, which never goes back, in the C++ library's time
// points: std::chrono::steady_clock::now() would bring the library's threads
// runtime into mirvo.exe for the same reading.
inline std::chrono::steady_clock::time_point monotonic_now() {
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(GetTickCount64()));
}

}  // namespace mirvo::win32
