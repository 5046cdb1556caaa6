// The test double's record of every call the host makes: one line per event,
// tab-separated "key=value" fields, values escaped (\\ \t \n \r and \xNN for
// other control bytes) so that every byte the host passed can be compared.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mirvo::webview2::double_runtime {

std::string escape(std::string_view bytes);
std::string utf8(const wchar_t* text);

// A field whose value is absent is written as its bare key.
using Field = std::pair<std::string_view, std::optional<std::string>>;

// Appends one line to the file named by MIRVO_WEBVIEW2_DOUBLE_LOG.
void log_event(std::string_view event, std::initializer_list<Field> fields = {});

inline std::optional<std::string> text_field(const wchar_t* text) {
  if (!text) return std::nullopt;
  return utf8(text);
}
inline std::string flag(BOOL value) { return value ? "1" : "0"; }

}  // namespace mirvo::webview2::double_runtime
