// The chat's own background colour, so that the window shows it from its
// first frame and while a new document loads, never a white flash. The page
// reports it after each load; only a plain opaque colour of the service's own
// top-level document is taken, and it is kept in the settings for the next
// start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/service_origin.hpp"
#include "shell/shell.hpp"

namespace mirvo {

// An opaque CSS colour as engines serialize computed values ("rgb(r, g, b)",
// "rgba(r, g, b, 1)") or as pages write theme-color ("#rgb", "#rrggbb"), in
// any case. Anything else is nothing: names, translucent colours, gradients,
// images, text longer than a colour.
std::optional<shell::Rgb> parse_css_colour(std::string_view text);

// "#rrggbb".
std::string colour_text(shell::Rgb colour);

// The background the service's page showed last time, if the settings hold one.
std::optional<shell::Rgb> remembered_page_background(shell::SettingsStore& settings);

// Takes the first usable colour of a report from the service's own document,
// remembers it and hands it to the window; a report of any other document,
// or one without a usable colour, changes nothing.
void page_colours_reported(const shell::PageColours& colours, const ServiceOrigin& service, shell::Shell& shell);

}  // namespace mirvo
