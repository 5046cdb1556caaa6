#include "shell/json_quote.hpp"

#include <gtest/gtest.h>

#include "shell/json_value.hpp"

namespace mirvo::shell::json {
namespace {

TEST(JsonQuote, EscapesWhatMustBeAndReplacesIllFormedUtf8) {
  const struct {
    std::string text, quoted;
  } cases[] = {
      {"plain", R"("plain")"},
      {"\"\\/", R"("\"\\/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001f\x7F\""},
      {"\xC3\xA9\xF0\x9F\x98\x80\xE2\x80\xA8", "\"\xC3\xA9\xF0\x9F\x98\x80\xE2\x80\xA8\""},
      {"a\xC3", "\"a\xEF\xBF\xBD\""},
      {"\xE0\x80x", "\"\xEF\xBF\xBD\xEF\xBF\xBDx\""},  // two maximal ill-formed parts
      {"\xF0\x9F\x98", "\"\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    const std::string quoted = quote(c.text);
    EXPECT_EQ(quoted, c.quoted) << c.text;
    // What is written reads back.
    const auto read = parse(quoted);
    ASSERT_TRUE(read) << quoted;
    // Quoting the parsed string must give the same text, so a second pass changes nothing.
    EXPECT_EQ(quote(read->string()), quoted);
  }
}

}  // namespace
}  // namespace mirvo::shell::json
