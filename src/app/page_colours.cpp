#include "app/page_colours.hpp"

#include <array>
#include <cctype>
#include <charconv>

#include "app/window_visibility.hpp"

namespace mirvo {
namespace {

constexpr char background_setting[] = "page-background";
// Longer than any colour an engine serializes: the rest is not a colour.
constexpr std::size_t longest_colour = 64;

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return std::nullopt;
}

std::optional<shell::Rgb> parse_hex(std::string_view digits) {
  if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
  std::array<int, 6> values{};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto value = hex_digit(digits[i]);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  auto byte = [&](int index) {
    return static_cast<std::uint8_t>(digits.size() == 3 ? values[index] * 17
                                                        : values[2 * index] * 16 + values[2 * index + 1]);
  };
  return shell::Rgb{byte(0), byte(1), byte(2)};
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// "r, g, b" or "r, g, b, a" with integer channels 0..255 and an alpha of 1.
std::optional<shell::Rgb> parse_channels(std::string_view inside, bool with_alpha) {
  std::array<std::string_view, 4> parts;
  const std::size_t wanted = with_alpha ? 4 : 3;
  for (std::size_t i = 0; i < wanted; ++i) {
    const auto comma = inside.find(',');
    // One part too few, or one too many.
    if ((comma == std::string_view::npos) != (i + 1 == wanted)) return std::nullopt;
    parts[i] = trimmed(inside.substr(0, comma));
    inside.remove_prefix(comma == std::string_view::npos ? inside.size() : comma + 1);
  }
  std::array<std::uint8_t, 3> channels{};
  for (std::size_t i = 0; i < 3; ++i) {
    unsigned value = 256;
    const auto [end, error] = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), value);
    if (error != std::errc() || end != parts[i].data() + parts[i].size() || value > 255) return std::nullopt;
    channels[i] = static_cast<std::uint8_t>(value);
  }
  // A translucent background shows whatever lies behind it: not the page's colour.
  if (with_alpha && parts[3] != "1") return std::nullopt;
  return shell::Rgb{channels[0], channels[1], channels[2]};
}

}  // namespace

std::optional<shell::Rgb> parse_css_colour(std::string_view text) {
  if (text.size() > longest_colour) return std::nullopt;
  text = trimmed(text);
  if (text.starts_with('#')) return parse_hex(text.substr(1));
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [prefix, alpha] : {std::pair{std::string_view("rgb("), false}, {std::string_view("rgba("), true}}) {
    if (!lower.starts_with(prefix) || !lower.ends_with(')')) continue;
    return parse_channels(std::string_view(lower).substr(prefix.size(), lower.size() - prefix.size() - 1), alpha);
  }
  return std::nullopt;
}

std::string colour_text(shell::Rgb colour) {
  constexpr char digits[] = "0123456789abcdef";
  std::string text = "#";
  for (std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
    text += digits[channel >> 4];
    text += digits[channel & 0xf];
  }
  return text;
}

std::optional<shell::Rgb> remembered_page_background(shell::SettingsStore& settings) {
  const auto text = settings.read(background_setting);
  // A value edited by hand into something else is as good as none.
  if (!text || !text->starts_with('#')) return std::nullopt;
  return parse_css_colour(*text);
}

void page_colours_reported(const shell::PageColours& colours, const ServiceOrigin& service, shell::Shell& shell) {
  // Another site's document (a refused page that committed for a moment, a
  // local page) never chooses the chat's colours.
  if (!service.owns_document(colours.document)) return;
  for (const std::string& candidate : colours.backgrounds) {
    const auto colour = parse_css_colour(candidate);
    if (!colour) continue;
    if (remembered_page_background(shell.settings()) != colour)
      shell.settings().write(background_setting, colour_text(*colour));
    if (shell::Window* window = shell.find_window(main_window_label)) window->set_background(*colour);
    return;
  }
}

}  // namespace mirvo
