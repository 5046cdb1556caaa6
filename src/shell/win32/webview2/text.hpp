// UTF-8 and UTF-16 conversions, and the CoTaskMem strings of COM [out] parameters.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace mirvo::webview2 {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// Takes over a string that a COM method returned (CoTaskMemAlloc'd) and frees it.
std::wstring take_co_string(LPWSTR text);

// A CoTaskMemAlloc'd copy, for strings that this program hands to the runtime.
LPWSTR co_string_copy(std::wstring_view text);

}  // namespace mirvo::webview2
