/*
 * Builds one line per event, made of the event name and then a tab and a key for each field, with
 * "=" and the escaped value only when the field has one, and appends it to the file named by
 * MIRVO_WEBVIEW2_DOUBLE_LOG. The file is opened and closed again for every line, so nothing stays
 * buffered between events.
 */
#include "double_log.hpp"

#include <cstdio>

namespace mirvo::webview2::double_runtime {

// Bytes from 0x20 up, other than 0x7f, pass through unchanged, so UTF-8 text keeps its multi-byte
// sequences; a lone 0x01, for example, becomes the four characters "\x01".
std::string escape(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

std::string utf8(const wchar_t* text) {
  // A null or empty string gives an empty result without calling the converter.
  if (!text || !*text) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  // The length reported with -1 input counts the terminator, which this resize drops.
  out.resize(std::size_t(length - 1));
  return out;
}

void log_event(std::string_view event, std::initializer_list<Field> fields) {
  std::string line(event);
  for (const auto& [key, value] : fields) {
    line += '\t';
    line += key;
    if (value) {
      line += '=';
      line += escape(*value);
    }
  }
  line += '\n';
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"MIRVO_WEBVIEW2_DOUBLE_LOG", path, MAX_PATH * 2);
  // With the variable unset, or longer than the buffer (the call then returns the needed size),
  // the event is silently not recorded.
  if (length == 0 || length >= MAX_PATH * 2) return;
  if (FILE* file = _wfopen(path, L"ab")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

}  // namespace mirvo::webview2::double_runtime
