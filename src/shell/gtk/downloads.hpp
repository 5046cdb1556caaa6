// Downloads go to the user's Downloads folder under a name that does not
// overwrite anything already there.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace mirvo::gtk {

// The first of "name.ext", "name (1).ext", "name (2).ext"... for which
// `exists` says no. The suggested name is reduced to its last path component;
// an empty or hidden-only name becomes "download".
std::string unique_download_path(const std::string& folder, const std::string& suggested_name,
                                 const std::function<bool(const std::string&)>& exists);

// G_USER_DIRECTORY_DOWNLOAD, or ~/Downloads when the desktop names none.
std::string download_folder();

// Sends every download that `context` starts to the download folder.
void save_downloads_in_download_folder(WebKitWebContext* context);

}  // namespace mirvo::gtk
