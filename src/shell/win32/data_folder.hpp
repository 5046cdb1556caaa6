// The per-user folder where the web view keeps its browsing data.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::win32 {

// The program's rule for the data folder's path, given the local application
// data folder in UTF-8. Empty: the engine's default location.
using DataFolderRule = std::function<std::string(std::string_view local_app_data)>;

// The folder that `rule` names under the local application data folder,
// created with every missing parent. Empty when the known folder cannot be
// read: the web view then keeps its data in its own default place, and
// nothing is created.
[[nodiscard]] shell::Result<std::wstring> prepare_data_folder(const DataFolderRule& rule);

}  // namespace mirvo::win32
