/*
 * Tests parse, which turns text into a Value or a ParseError. The tests cover strict refusal of
 * anything outside JSON, string escapes and number rounding, repeated object keys, the source
 * slice each Value keeps, and the nesting limit max_depth. The helper read wraps parse for inputs
 * that must succeed, so later checks can run on the Value it returns.
 */
#include "shell/json_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace mirvo::shell::json {
namespace {

// The value of a text that must be JSON; a null value, and a failure, otherwise.
Value read(std::string_view text) {
  auto value = parse(text);
  EXPECT_TRUE(value) << text;
  // The EXPECT_TRUE above has already marked the test failed, and a default Value lets the
  // caller's own checks run and fail instead of dereferencing an empty result.
  return value ? *std::move(value) : Value{};
}

TEST(JsonParse, RefusesWhatIsNotStrictJson) {
  // Each entry breaks one rule: trailing or doubled commas, leading zeros, bare signs or dots,
  // unquoted keys, comments, lone or unpaired surrogate escapes, raw control bytes, ill-formed
  // UTF-8, trailing data and whitespace other than the four JSON kinds. The explicit lengths keep
  // embedded NUL bytes that a C string literal would cut off.
  const std::string refused[] = {
           "", " ", "tru", "nul", "True", "[1,]", R"({"a":1,})", "[1 2]", R"({"a" 1})", "{a:1}", "'a'",
           "01", "-01", "1.", ".5", "1e", "1e+", "+1", "-", "0x10", "NaN", "Infinity", "1e400", "-1e400",
           R"("\x")", R"("\u12")", R"("\u12G4")", R"("\ud800")", R"("\udc00")", R"("\ud800\u0041")",
           R"("\ud800x")", "\"a\nb\"", std::string("\"a\0b\"", 5), std::string("{}\0x", 4), "\"\xC3\"", "\"\xC0\xAF\"",
           "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xFF\"", "/*c*/1", "1 // c", "[1]x", "{} {}",
           "\xEF\xBB", "\xEF\xBB\xBF\xEF\xBB\xBF" "1", " \xEF\xBB\xBF" "1", "[", R"({"a":1)", R"("abc)",
           R"({"a"})", R"({1:2})", "[1,,2]", "\v1", "\xC2\xA0" "1",
  };
  for (const std::string& text : refused) {
    const auto value = parse(text);
    ASSERT_FALSE(value) << text;
    // Every syntax fault, including a number too large for a double such as 1e400, maps to
    // malformed; too_deep is reserved for nesting.
    EXPECT_EQ(value.error(), ParseError::malformed) << text;
  }
}

TEST(JsonParse, ReadsStringsWithEveryEscapeAndWellFormedUtf8) {
  const struct {
    std::string text, read;
  } cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC\uFFFF")", "A\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF"},
      {R"("\ud83d\ude00\uDBFF\uDFFF")", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"\xC3\xA9\xF0\x9F\x98\x80\x7F\xEF\xBF\xBD\"", "\xC3\xA9\xF0\x9F\x98\x80\x7F\xEF\xBF\xBD"},
      {R"("")", ""},
  };
  for (const auto& c : cases) {
    const Value value = read(c.text);
    EXPECT_TRUE(value.is_string() && value.string() == c.read) << c.text;
  }
}

// Decimal text is rounded to the nearest double. 9007199254740993 lies halfway between 2^53 and
// 2^53+2 and goes to the even 2^53. A 30-digit mantissa times 1e-29 must come out as exactly 1. A
// zero mantissa with a huge exponent, or 1e-400, gives 0 rather than an error, unlike 1e400.
TEST(JsonParse, ReadsNumbersAsTheNearestDouble) {
  const struct {
    const char* text;
    double read;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"9007199254740991", 9007199254740991.0},
      {"-9007199254740991", -9007199254740991.0},
      {"9007199254740993", 9007199254740992.0},  // halfway: to even
      {"18446744073709551616", 18446744073709551616.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.5e3", 1500},
      {"1E-2", 0.01},
      {"12.50", 12.5},
      {"0.1", 0.1},
      {"0.000e99999", 0},
      {"1e-400", 0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"100000000000000000000000000000e-29", 1},
      {"0.00000000000000000000000000001e30", 10},
  };
  for (const auto& c : cases) {
    const Value value = read(c.text);
    EXPECT_TRUE(value.is_number()) << c.text;
    // EXPECT_EQ compares doubles with ==, so "-0" passes against 0 and the sign of zero is not
    // checked here.
    EXPECT_EQ(value.number(), c.read) << c.text;
  }
}

// The key "b" appears twice, yet size() is 3: the later value 3 replaces the 1. members() does not
// keep input order: the empty key, written last, is at index 0 and "b", written first, is at index
// 2.
TEST(JsonParse, ObjectsKeepTheLastValueOfARepeatedKey) {
  const auto value = parse(R"({"b":1,"a":[true,false,null],"b":3,"":"empty"})");
  ASSERT_TRUE(value && value->is_object());
  EXPECT_EQ(value->size(), 3u);
  ASSERT_TRUE(value->find("b"));
  EXPECT_EQ(value->find("b")->number(), 3);
  EXPECT_EQ(value->find("")->string(), "empty");
  EXPECT_EQ(value->find("c"), nullptr);
  const Value& list = *value->find("a");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list.elements()[0].is_boolean() && list.elements()[0].boolean());
  EXPECT_TRUE(list.elements()[1].is_boolean() && !list.elements()[1].boolean());
  EXPECT_TRUE(list.elements()[2].is_null());
  // find on an array returns nullptr rather than failing.
  EXPECT_EQ(list.find("a"), nullptr);  // not an object
  EXPECT_EQ(value->members()[0].key, "");
  EXPECT_EQ(value->members()[2].key, "b");
}

// source() is the exact slice of input text for each value. Bytes and whitespace before the root
// and after it are left out. Inner whitespace, the escape \n and the trailing zero of 1.50 stay as
// written.
TEST(JsonParse, EveryValueKnowsTheTextItCameFrom) {
  const auto value = parse("\xEF\xBB\xBF \t\n\r{ \"a\" : [ 1.50 , \"x\\n\" ] , \"b\":{}}\r\n");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->source(), R"({ "a" : [ 1.50 , "x\n" ] , "b":{}})");
  const Value& list = *value->find("a");
  EXPECT_EQ(list.source(), R"([ 1.50 , "x\n" ])");
  EXPECT_EQ(list.elements()[0].source(), "1.50");
  EXPECT_EQ(list.elements()[1].source(), R"("x\n")");
  EXPECT_EQ(value->find("b")->source(), "{}");
}

// max_depth nested containers parse and one more fails with too_deep. Alternating pairs count both
// levels, so max_depth/2+1 pairs go past the limit. A million unclosed brackets report too_deep
// rather than malformed, so depth is checked while descending, before the missing closers are
// found.
TEST(JsonParse, NestingDeeperThanTheLimitIsRefused) {
  // Builds depth openers, a single 0, then depth closers.
  const auto nested = [](int depth, std::string_view open, std::string_view close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "0";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  EXPECT_TRUE(parse(nested(max_depth, "[", "]")));
  EXPECT_TRUE(parse(nested(max_depth, R"({"a":)", "}")));
  for (const auto& text : {nested(max_depth + 1, "[", "]"), nested(max_depth + 1, R"({"a":)", "}"),
                           nested(max_depth / 2 + 1, R"([{"a":)", "}]"), std::string(1'000'000, '[')}) {
    const auto value = parse(text);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error(), ParseError::too_deep);
  }
}

}  // namespace
}  // namespace mirvo::shell::json
