// Labels that need UTS #46 mapping go through libidn2. Its non-transitional
// mode maps with UTS #46 and then checks the result against IDNA2008, which
// is stricter than the URL Standard: it refuses hyphens at the start, the end
// or in the third and fourth places of a Unicode label, symbols that UTS #46
// allows but IDNA2008 does not (U+2603 SNOWMAN, emoji), and labels longer
// than 63 bytes. Plain ASCII labels never come here (see idna.cpp).
#include <idn2.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "shell/url/idna.hpp"

namespace mirvo::url {

std::expected<std::string, ParseError> label_to_ascii(std::string_view label) {
  std::string input(label);
  char* output = nullptr;
  int rc = idn2_to_ascii_8z(input.c_str(), &output, IDN2_NONTRANSITIONAL);
  std::unique_ptr<char, decltype(&std::free)> owned(output, &std::free);
  if (rc != IDN2_OK || output == nullptr)
    return std::unexpected(ParseError{std::string("invalid domain name: ") + idn2_strerror(rc)});
  return std::string(output);
}

}  // namespace mirvo::url
