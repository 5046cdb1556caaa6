#include "shell/utf.hpp"

#include <gtest/gtest.h>

namespace mirvo::shell {
namespace {

TEST(Utf, IllFormedUtf8IsReplacedPerMaximalSubpart) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xD0\x9C\xD0\xB8", "\xD0\x9C\xD0\xB8"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xFF", fffd},
      {"\xC0\xAF", fffd + fffd},            // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate
      {"\xE2\x82", fffd},                    // truncated: one maximal subpart
      {"\xE2\x82x", fffd + "x"},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out);
}

TEST(Utf, Utf16RoundTripsAndRejectsLoneSurrogates) {
  EXPECT_EQ(utf8_to_utf16("a\xD0\x9C\xF0\x9F\x98\x80"), (std::u16string{u'a', 0x041C, 0xD83D, 0xDE00}));
  EXPECT_EQ(utf16_to_utf8(u"a\u041C\U0001F600"), std::string("a\xD0\x9C\xF0\x9F\x98\x80"));
  EXPECT_FALSE(utf16_to_utf8(std::u16string{u'a', 0xD800}));
  EXPECT_FALSE(utf16_to_utf8(std::u16string{0xDC00, u'a'}));
  EXPECT_EQ(utf16_to_utf8_lossy(std::u16string{u'a', 0xD800, u'b'}), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace mirvo::shell
