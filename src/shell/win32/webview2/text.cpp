/*
 * Moves strings across the COM boundary: take_co_string copies a runtime-allocated string and
 * frees it, and co_string_copy allocates one with CoTaskMemAlloc to hand over.
 */
#include "shell/win32/webview2/text.hpp"

#include <objbase.h>

#include <cstring>

namespace mirvo::webview2 {

std::wstring take_co_string(LPWSTR text) {
  // A null string gives an empty one, and nothing is freed.
  if (!text) return {};
  std::wstring copy(text);
  CoTaskMemFree(text);
  return copy;
}

LPWSTR co_string_copy(std::wstring_view text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  // An allocation failure returns null to the caller.
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size() * sizeof(wchar_t));
  copy[text.size()] = L'\0';
  return copy;
}

}  // namespace mirvo::webview2
