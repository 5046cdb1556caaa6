/*
 * Writes the main window's placement as one line of space-separated name=value fields and reads
 * such a line back. format_saved_window puts x and y first, and only when a position is known,
 * then width, height, dpi and maximized as 0 or 1. parse_saved_window splits the line on spaces
 * and checks each known field against its range in a fixed table, so a placement whose values lie
 * in those ranges reads back as it was written.
 */
#include "app/saved_window.hpp"

#include <charconv>
#include <map>

namespace mirvo {
namespace {

// Far beyond any desktop; they keep the placement rule's sums small.
constexpr int coordinate_limit = 1 << 20;
constexpr int size_limit = 1 << 16;
constexpr int least_dpi = 24;
constexpr int most_dpi = 24 * shell::base_dpi;

// Only a whole decimal integer in [least, most] passes: "120" does, while "120px", "", "+5" and a
// number too large for int do not, because from_chars takes no plus sign and must stop at the end
// of the text.
std::optional<int> number_in(std::string_view text, int least, int most) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || value < least || value > most) return std::nullopt;
  return value;
}

}  // namespace

std::string format_saved_window(const shell::WindowPlacement& placement) {
  std::string text;
  if (placement.position)
    text = "x=" + std::to_string(placement.position->x) + " y=" + std::to_string(placement.position->y) + " ";
  return text + "width=" + std::to_string(placement.width) + " height=" + std::to_string(placement.height) +
         " dpi=" + std::to_string(placement.dpi) + " maximized=" + (placement.maximized ? "1" : "0");
}

std::optional<shell::WindowPlacement> parse_saved_window(std::string_view text) {
  static const std::map<std::string_view, std::pair<int, int>, std::less<>> ranges{
      {"x", {-coordinate_limit, coordinate_limit}}, {"y", {-coordinate_limit, coordinate_limit}},
      {"width", {1, size_limit}},                   {"height", {1, size_limit}},
      {"dpi", {least_dpi, most_dpi}},               {"maximized", {0, 1}},
  };
  std::map<std::string_view, int, std::less<>> fields;
  while (!text.empty()) {
    // Runs of spaces before a field are skipped, and a line of spaces alone ends the loop with no
    // fields.
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    // A field runs to the next space or to the end of the text.
    const std::string_view field = text.substr(0, text.find(' '));
    text.remove_prefix(field.size());
    const std::size_t equals = field.find('=');
    // A field without '=' spoils the whole line, even when its name is unknown.
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = field.substr(0, equals);
    const auto range = ranges.find(name);
    // The value of an unknown name is not checked at all.
    if (range == ranges.end()) continue;
    const auto value = number_in(field.substr(equals + 1), range->second.first, range->second.second);
    // Repeating a name fails, because emplace keeps the first value and reports false: "width=1
    // width=2" gives nothing.
    if (!value || !fields.emplace(name, *value).second) return std::nullopt;
  }
  for (std::string_view required : {"width", "height", "dpi", "maximized"})
    if (!fields.contains(required)) return std::nullopt;
  if (fields.contains("x") != fields.contains("y")) return std::nullopt;

  shell::WindowPlacement placement{
      .width = fields["width"], .height = fields["height"], .dpi = fields["dpi"], .maximized = fields["maximized"] == 1};
  if (fields.contains("x")) placement.position = shell::PixelPoint{fields["x"], fields["y"]};
  return placement;
}

}  // namespace mirvo
