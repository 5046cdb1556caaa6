// UTS #46 for the Linux executable, which does not link ICU: a second launch
// parses no international name and should not map ICU for nothing. The GTK
// shell module, which has ICU through WebKit, lends its mapping once it is
// loaded; before that a name that needs mapping fails like a refused one.
#include <atomic>

#include "shell/url/idna.hpp"

namespace mirvo::url {
namespace {

// Set once on the UI thread; atomic because a parse may run on another thread.
std::atomic<Uts46ToAscii*> lent_mapping{nullptr};

}  // namespace

void use_uts46_to_ascii(Uts46ToAscii* mapping) { lent_mapping.store(mapping, std::memory_order_release); }

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain) {
  Uts46ToAscii* mapping = lent_mapping.load(std::memory_order_acquire);
  if (!mapping) return std::unexpected(ParseError{"invalid domain name: ICU's UTS #46 is not loaded yet"});
  return mapping(domain);
}

}  // namespace mirvo::url
