// The UTF-16 adapters for the WebView2 code, and the CoTaskMem strings of COM
// [out] parameters.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "shell/win32/wide_text.hpp"

namespace mirvo::webview2 {

using win32::to_utf16;
using win32::to_utf8;

// Takes over a string that a COM method returned (CoTaskMemAlloc'd) and frees it.
std::wstring take_co_string(LPWSTR text);

// A CoTaskMemAlloc'd copy, for strings that this program hands to the runtime.
LPWSTR co_string_copy(std::wstring_view text);

}  // namespace mirvo::webview2
