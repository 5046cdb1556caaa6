// The program's JSON reader against nlohmann-json's parser: the same texts
// accepted and refused, except that ours refuses nesting deeper than its
// limit; equal values for what both accept; and each value's source text
// reads back as that value. nlohmann's parser takes a NUL byte for the end of
// its input; ours refuses a text with one (outside a string it is no JSON,
// inside one an unescaped control character), so the two are compared on the
// text before the first NUL. The string writer against nlohmann's, byte for
// byte, ill-formed UTF-8 included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "shell/json_quote.hpp"
#include "shell/json_value.hpp"

namespace {

using mirvo::fuzz::check;
namespace json = mirvo::shell::json;

nlohmann::json as_reference(const json::Value& value) {
  switch (value.kind()) {
    case json::Kind::null: return nullptr;
    case json::Kind::boolean: return value.boolean();
    case json::Kind::number: return value.number();
    case json::Kind::string: return value.string();
    case json::Kind::array: {
      auto array = nlohmann::json::array();
      for (const auto& element : value.elements()) array.push_back(as_reference(element));
      return array;
    }
    case json::Kind::object: {
      auto object = nlohmann::json::object();
      for (const auto& member : value.members()) object[member.key] = as_reference(member.value);
      return object;
    }
  }
  return nullptr;
}

nlohmann::json reference_parse(std::string_view text) {
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

// Each value's source reads, on its own, as the value.
void check_sources(const json::Value& value, const nlohmann::json& expected) {
  check(reference_parse(value.source()) == expected, "a value's source text reads as the value",
        std::string(value.source()));
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) check_sources(value.elements()[i], expected[i]);
  } else if (value.is_object()) {
    for (const auto& member : value.members()) check_sources(member.value, expected[member.key]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  if (nul != std::string_view::npos) check(!json::parse(input), "a text with a NUL byte is refused");
  const std::string_view text = input.substr(0, nul);

  const auto ours = json::parse(text);
  const auto reference = reference_parse(text);
  if (!ours) {
    check(ours.error() == json::ParseError::too_deep || reference.is_discarded(),
          "refuses only what the reference refuses, or nests too deep", text);
  } else {
    check(!reference.is_discarded(), "accepts only what the reference accepts", text);
    const auto read = as_reference(*ours);
    check(read == reference, "reads the reference's value", read.dump() + " against " + reference.dump());
    check_sources(*ours, reference);
  }

  const std::string bytes(input);
  check(json::quote(bytes) == nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        "quotes a string as the reference does");
  return 0;
}
