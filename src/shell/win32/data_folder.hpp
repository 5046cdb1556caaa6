// The per-user folder where the web view keeps its browsing data.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::win32 {

// The local application data folder followed by `name`, created with every
// missing parent. Empty when the known folder cannot be read: the web view
// then keeps its data in its own default place, and nothing is created.
shell::Result<std::wstring> prepare_data_folder(std::string_view name);

}  // namespace mirvo::win32
