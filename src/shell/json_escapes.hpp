// The short escapes of JSON strings, shared by the reader and the writer.
#pragma once

#include <array>

namespace mirvo::shell::json {

struct ShortEscape {
  char letter;     // after the backslash
  char character;  // what it stands for
};

// The writer uses each of them; the reader also takes "\/" for "/".
inline constexpr std::array<ShortEscape, 7> short_escapes{{
    {'"', '"'}, {'\\', '\\'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
}};

}  // namespace mirvo::shell::json
