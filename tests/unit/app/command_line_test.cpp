/*
 * Checks that only an argument equal to --minimized byte for byte asks for a minimized start,
 * wherever it stands; changed case, a value, a trailing space or another prefix doesn't count.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace mirvo {
namespace {

TEST(CommandLine, OnlyTheExactFlagStartsMinimized) {
  struct Case {
    std::vector<std::string> args;
    bool minimized;
  };
  // The first element is searched like any other, and an empty list, with no program path at all,
  // starts normally.
  const Case cases[] = {
      {{"mirvo.exe"}, false},
      {{"mirvo.exe", "--minimized"}, true},
      {{"mirvo.exe", "a", "b", "--minimized"}, true},
      {{"mirvo.exe", "--minimized", "--minimized"}, true},
      {{"--minimized"}, true},  // the program path's place counts too
      {{"mirvo.exe", "--MINIMIZED"}, false},
      {{"mirvo.exe", "--minimized=true"}, false},
      {{"mirvo.exe", "--minimized "}, false},
      {{"mirvo.exe", "-minimized"}, false},
      {{"mirvo.exe", "/minimized"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_start_minimized(c.args), c.minimized) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace mirvo
