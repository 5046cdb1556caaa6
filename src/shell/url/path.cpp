/*
 * Classifies URL path segments and trims paths. The dot-segment tests also accept percent-encoded
 * dots in either case, the drive-letter tests look at two-character text, and shorten_path edits a
 * Url's segment list in place.
 */
#include "shell/url/path.hpp"

#include "shell/url/ascii.hpp"

namespace mirvo::url {

bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || ascii_iequals(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || ascii_iequals(segment, ".%2e") || ascii_iequals(segment, "%2e.") ||
         ascii_iequals(segment, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view text) {
  // The length is checked before substr, so "" or "C" return false without reading past the end.
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  char third = text[2];
  // "c:/x" and "c:" qualify, but "c:x" does not, because its third character ends no segment.
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

void shorten_path(Url& url) {
  // A file URL whose whole path is ["C:"] keeps it, so ".." cannot climb above the drive; ["C|"]
  // is not normalized and is removed.
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path.front())) return;
  if (!url.path.empty()) url.path.pop_back();
}

}  // namespace mirvo::url
