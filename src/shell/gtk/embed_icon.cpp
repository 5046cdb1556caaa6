// Build-time tool: embed_icon <png> <cpp> writes the PNG's decoded pixels as
// the body of mirvo::gtk::embedded_icon().
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "shell/gtk/default_icon.hpp"

// Returns 2 for wrong arguments, 1 when the input cannot be read or decoded or the output write
// fails, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <png> <cpp>\n", argv[0]);
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  // Reads the whole file as bytes. If the file could not be opened, the vector stays empty and the
  // check below rejects it.
  std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  auto icon = mirvo::gtk::decode_icon_png(png);
  if (!input || !icon) {
    std::fprintf(stderr, "%s: not a readable PNG image\n", argv[1]);
    return 1;
  }
  std::ofstream output(argv[2], std::ios::trunc);
  output << "// Generated from " << argv[1] << ".\n#include \"shell/gtk/default_icon.hpp\"\n\n"
         << "namespace mirvo::gtk {\n\nshell::IconBitmap embedded_icon() {\n"
         << "  static constexpr std::uint8_t bgra[] = {";
  // Every value is followed by a comma. Each 24th value starts a new indented line, so the first
  // value also begins on its own line.
  for (std::size_t i = 0; i < icon->bgra.size(); ++i) output << (i % 24 ? " " : "\n      ") << int(icon->bgra[i]) << ',';
  output << "\n  };\n  return {.width = " << icon->width << ", .height = " << icon->height
         << ", .bgra = {std::begin(bgra), std::end(bgra)}};\n}\n\n}  // namespace mirvo::gtk\n";
  return output.good() ? 0 : 1;
}
