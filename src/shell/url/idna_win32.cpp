// UTS #46 through the system's ICU (icu.dll, in System32 since Windows 10
// version 1903), looked up at run time so that the program still starts on
// older systems. Where icu.dll or one of its functions is missing, each label
// that needs mapping goes through IdnToAscii (normaliz.dll) instead. That one
// follows IDNA2008 on current Windows and IDNA2003 under Wine, so there the
// results can differ from the engines': see the fallback below.
#include <windows.h>

#include <string>

#include "shell/url/ascii.hpp"
#include "shell/url/idna.hpp"
#include "shell/url/idna_icu.hpp"
#include "shell/utf.hpp"

namespace mirvo::url {
namespace {

template <typename Function>
bool find(HMODULE dll, const char* name, Function& out) {
  FARPROC address = GetProcAddress(dll, name);
  if (!address) return false;
  // Through void (*)() so that the compiler accepts the change of signature.
  out = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return true;
}

struct SystemIcu {
  icu::Api api{};
  icu::Idna* idna = nullptr;
};

// Loaded once, from System32 only: a DLL of that name next to the program or
// in the working directory is never picked up. Kept for the life of the
// process: ICU's UTS #46 instances are immutable and safe to share.
SystemIcu load_system_icu() {
  SystemIcu loaded;
  HMODULE dll = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!dll) return loaded;
  if (find(dll, "uidna_openUTS46", loaded.api.open_uts46) && find(dll, "uidna_close", loaded.api.close) &&
      find(dll, "uidna_nameToASCII_UTF8", loaded.api.name_to_ascii_utf8) &&
      find(dll, "uidna_nameToUnicodeUTF8", loaded.api.name_to_unicode_utf8)) {
    loaded.idna = icu::open_for_urls(loaded.api);
  }
  if (!loaded.idna) FreeLibrary(dll);
  return loaded;
}

std::expected<std::string, ParseError> label_to_ascii_by_windows(std::string_view label) {
  const std::u16string wide = shell::utf8_to_utf16(label);
  if (wide.empty()) return std::unexpected(ParseError{"invalid domain name"});
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  auto source = reinterpret_cast<const wchar_t*>(wide.c_str());
  int length = IdnToAscii(0, source, static_cast<int>(wide.size()), nullptr, 0);
  if (length <= 0) return std::unexpected(ParseError{"invalid domain name: rejected by IdnToAscii"});
  std::u16string converted(static_cast<std::size_t>(length), u'\0');
  length = IdnToAscii(0, source, static_cast<int>(wide.size()), reinterpret_cast<wchar_t*>(converted.data()),
                      length);
  if (length <= 0) return std::unexpected(ParseError{"invalid domain name: rejected by IdnToAscii"});
  converted.resize(static_cast<std::size_t>(length));
  auto narrow = shell::utf16_to_utf8(converted);
  if (!narrow) return std::unexpected(ParseError{"invalid domain name"});
  return ascii_lowercase(*narrow);
}

// The fallback. IdnToAscii checks what the URL rules leave out (hyphen
// positions, label lengths), so plain ASCII labels stay away from it, as
// UTS #46 would leave them anyway. What remains different from ICU: the
// symbols and emoji that IDNA2008 disallows fail on current Windows; Wine maps
// "ß" to "ss" and drops U+200D; the bidi rule is judged label by label;
// a Unicode label still gets the hyphen and length checks.
std::expected<std::string, ParseError> to_ascii_by_windows(std::string_view domain) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = domain.find('.', start);
    std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (is_ascii(label) && !has_ace_label(label)) {
      out += ascii_lowercase(label);
    } else {
      auto converted = label_to_ascii_by_windows(label);
      if (!converted) return std::unexpected(converted.error());
      out += *converted;
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

}  // namespace

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain) {
  static const SystemIcu system_icu = load_system_icu();
  if (system_icu.idna) return icu::to_ascii(system_icu.api, system_icu.idna, domain);
  return to_ascii_by_windows(domain);
}

}  // namespace mirvo::url
