// JSON text from outside (pages, commands' replies) to a value.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace mirvo::shell {

// The value of `text`, or a discarded value when `text` is not one complete
// JSON value. Every such parse in the program goes through here, so the
// program holds one instance of the library's parser: nlohmann::json::parse
// would add a second one, for its callback, even when no callback is given.
nlohmann::json parse_json(std::string_view text);

}  // namespace mirvo::shell
