# cmake -DINPUT=<png> -DOUTPUT=<cpp> -P embed_icon.cmake
# Writes the PNG's bytes as the body of mirvo::gtk::embedded_icon_png().
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}.
#include \"shell/gtk/default_icon.hpp\"

namespace mirvo::gtk {

std::span<const std::uint8_t> embedded_icon_png() {
  static constexpr std::uint8_t png[] = {${bytes}};
  return png;
}

}  // namespace mirvo::gtk
")
