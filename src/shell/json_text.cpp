/*
 * Parses through the library's SAX interface with exceptions off, so any failure becomes a
 * discarded value.
 */
#include "shell/json_text.hpp"

namespace mirvo::shell {

nlohmann::json parse_json(std::string_view text) {
  nlohmann::json value;
  nlohmann::detail::json_sax_dom_parser<nlohmann::json> builder(value, /*allow_exceptions=*/false);
  if (!nlohmann::json::sax_parse(text, &builder) || builder.is_errored()) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return value;
}

}  // namespace mirvo::shell
