// Text of the Windows backend: the UTF-16 adapters and the system's error messages.
#pragma once

#include <string>

#include "shell/win32/wide_text.hpp"

namespace mirvo::win32 {

// The system's message for a Win32 error or HRESULT, then " (os error N)".
std::string os_error_text(unsigned long code);
// The system's message alone, without its trailing line break.
std::string system_message(unsigned long code);

}  // namespace mirvo::win32
