// Path segment rules of the WHATWG URL Standard: dot segments (with their
// percent-encoded spellings), Windows drive letters and path shortening.
#pragma once

#include <string_view>

#include "shell/url/url.hpp"

namespace mirvo::url {

// "." or "%2e", any case.
bool is_single_dot_segment(std::string_view segment);
// "..", ".%2e", "%2e." or "%2e%2e", any case.
bool is_double_dot_segment(std::string_view segment);

// An ASCII letter followed by ":" or "|".
bool is_windows_drive_letter(std::string_view text);
// An ASCII letter followed by ":".
bool is_normalized_windows_drive_letter(std::string_view text);
// A drive letter that is the whole text or is followed by / \ ? or #.
bool starts_with_windows_drive_letter(std::string_view text);

// Removes the last segment, except that a file URL keeps a lone drive letter.
void shorten_path(Url& url);

}  // namespace mirvo::url
