/*
 * Tests how launch messages are turned into bytes and read back. encode_launch_message writes the
 * working directory and then each argument, separated by NULs. decode_launch_message reads the
 * bytes according to a numeric tag: NUL separators for launch_format_current and bars for the
 * older tag. It returns nullopt for any other tag.
 */
#include "app/launch_message.hpp"

#include <gtest/gtest.h>

namespace mirvo {
namespace {

// Copies every byte of the view. Given a std::string built with the s suffix, the embedded NULs
// are kept.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The s literal keeps the embedded "\0" separators, which a plain string literal would end at.
TEST(LaunchMessage, EncodesDirectoryThenEachArgumentAfterANul) {
  const std::vector<std::string> args{"C:\\Mirvo\\mirvo.exe", "--minimized"};
  using std::string_literals::operator""s;
  EXPECT_EQ(encode_launch_message("C:\\work", args), bytes("C:\\work\0C:\\Mirvo\\mirvo.exe\0--minimized"s));
  // With no directory and no arguments there are no separators, so the result is empty.
  EXPECT_EQ(encode_launch_message("", {}), bytes(""));
  // Text that is not UTF-8 is sent with replacement characters.
  EXPECT_EQ(encode_launch_message("\xff", {}), bytes("\xEF\xBF\xBD"));
}

// Tag 1543 is read with NUL separators and tag 1542 with bars. In each format the other character
// is ordinary text. Only these two tags decode.
TEST(LaunchMessage, DecodesBothAcceptedFormats) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* name;
    std::uint64_t tag;
    std::string payload;
    std::optional<LaunchMessage> expected;
  };
  using std::string_literals::operator""s;
  const Case cases[] = {
      {"current", 1543, "C:\\dir\0C:\\m.exe\0word"s, LaunchMessage{"C:\\dir", Args{"C:\\m.exe", "word"}}},
      {"legacy", 1542, "C:\\dir|C:\\m.exe|word"s, LaunchMessage{"C:\\dir", Args{"C:\\m.exe", "word"}}},
      {"bar is ordinary in the current format", 1543, "a|b\0c|d"s, LaunchMessage{"a|b", Args{"c|d"}}},
      {"legacy stops at the first NUL", 1542, "dir|exe\0ignored|more"s, LaunchMessage{"dir", Args{"exe"}}},
      {"empty payload", 1543, ""s, LaunchMessage{"", Args{}}},
      {"empty legacy payload", 1542, ""s, LaunchMessage{"", Args{}}},
      {"no separator: all directory", 1543, "just a dir"s, LaunchMessage{"just a dir", Args{}}},
      {"a separator at the end gives an empty argument", 1543, "dir\0exe\0"s, LaunchMessage{"dir", Args{"exe", ""}}},
      {"empty pieces stay", 1543, "\0\0"s, LaunchMessage{"", Args{"", ""}}},
      {"invalid UTF-8 is replaced", 1543, "d\xC3\0\xFF\xFE"s,
       LaunchMessage{"d\xEF\xBF\xBD", Args{"\xEF\xBF\xBD\xEF\xBF\xBD"}}},
      {"other tags are ignored", 9, "dir\0exe"s, std::nullopt},
      {"tag zero is ignored", 0, ""s, std::nullopt},
  };
  // ASSERT stops at the first case where decoding succeeds when it should fail, or the other way
  // round. The fields are compared only when both sides hold a value.
  for (const Case& c : cases) {
    const auto decoded = decode_launch_message(c.tag, bytes(c.payload));
    ASSERT_EQ(decoded.has_value(), c.expected.has_value()) << c.name;
    if (!decoded) continue;
    EXPECT_EQ(decoded->working_directory, c.expected->working_directory) << c.name;
    EXPECT_EQ(decoded->args, c.expected->args) << c.name;
  }
}

// The empty argument and the bar survive, because the current format splits only on NUL.
TEST(LaunchMessage, RoundTrips) {
  const std::vector<std::string> args{"/usr/bin/mirvo", "", "--minimized", "with|bar"};
  const auto decoded = decode_launch_message(launch_format_current, encode_launch_message("/home/u", args));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->working_directory, "/home/u");
  EXPECT_EQ(decoded->args, args);
}

}  // namespace
}  // namespace mirvo
